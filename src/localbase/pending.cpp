#include "gateway.h"

namespace localbase {
HttpResponse handleStorage(Gateway &, const HttpRequest &) { return HttpResponse::json(404, R"({"message":"not available yet"})"); }
HttpResponse handleFunctions(Gateway &, const HttpRequest &) { return HttpResponse::json(404, R"({"message":"not available yet"})"); }
} // namespace localbase
