#pragma once

// The document layer every PDF of the app is built with.
#include "pdfkit/blocks.h"
#include "pdfkit/document.h"
#include "pdfkit/pdf_form_fields.h"
#include "pdfkit/measure.h"
#include "pdfkit/page_format.h"
#include "pdfkit/table.h"
#include "pdfkit/theme.h"
