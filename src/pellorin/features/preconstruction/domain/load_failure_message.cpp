/*
 * Picks one of two fixed sentences by testing the error's dynamic type first and its code second.
 */
#include "features/preconstruction/domain/load_failure_message.h"

#include "backend/errors.h"

#include <QStringList>

namespace pellorin::preconstruction {

QString loadFailureMessage(const std::exception &error) {
    static const QStringList schemaNotReady{QStringLiteral("PGRST205"), QStringLiteral("PGRST204"),
                                            QStringLiteral("PGRST202"), QStringLiteral("42P01"),
                                            QStringLiteral("42703"),    QStringLiteral("42883")};
    // The cast works on a pointer, so an error of another type gives null and falls through to the
    // general message instead of throwing std::bad_cast.
    if (const auto *refusal = dynamic_cast<const backend::PostgrestError *>(&error);
        refusal && schemaNotReady.contains(refusal->code()))
        return QStringLiteral("The Pre-construction database update has not finished applying. Retry in a moment.");
    return QStringLiteral("Pre-construction records could not be loaded. Check the connection and retry.");
}

} // namespace pellorin::preconstruction
