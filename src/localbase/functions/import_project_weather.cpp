// import-project-weather: stores a project's observed daily weather for a date range, read from an
// outside weather data provider that resolves the site address itself. Only a signed-in caller
// who may see the project may ask. The provider's address and key are settings of this server
// (LOCALBASE_WEATHER_URL, LOCALBASE_WEATHER_KEY); they never reach the app, a reply or the log.
// Replies carry a short text for people in `error`, never the provider's own words, under 4xx and
// 501 statuses: the app's client reads 502-504 as the backend itself being unreachable.

#include "functions.h"
#include "pg.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace localbase {

namespace {

// Turns a project and a date range into stored daily weather rows by way of one outside HTTP
// request. The handler validates the input, reads the server settings, looks the project up as the
// caller, fetches and parses the provider's answer, and only then writes through the admin
// connection. That lookup is what ties the write to a project the caller can see, so it has to
// stay ahead of both the fetch and the insert. The fetch blocks the calling thread until a worker
// thread ends, within a configurable limit. Repeating an import overwrites the days it returns and
// adds no second row for them.
constexpr int maximumDays = 366;
constexpr int defaultProviderLimitMs = 20000;
// Used both for source_name in the stored rows and for sourceName in the reply, so the two agree.
constexpr auto weatherSourceName = "Visual Crossing Weather";

FunctionReply weatherRefusal(int status, const char *message) {
    return FunctionReply{status, QJsonObject{{QStringLiteral("error"), QString::fromUtf8(message)}}};
}

// Serves the caller's dates and the provider's days alike. Only a ten-character yyyy-MM-dd string
// passes: a date with a time part, such as "2024-03-01T00:00", is too long, and a value that is
// not a string reads as empty.
std::optional<QDate> strictDate(const QJsonValue &value) {
    const QString text = value.toString();
    if (text.size() != 10) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

struct ProviderSettings {
    QString url;
    QString key;
    int limitMs = defaultProviderLimitMs;
};

// Gives nothing when the import cannot run: no key, or an address that is malformed, has no host
// or is neither http nor https. The handler turns that into 501. The environment is read again on
// each call.
std::optional<ProviderSettings> providerSettings() {
    ProviderSettings settings;
    settings.url = qEnvironmentVariable("LOCALBASE_WEATHER_URL").trimmed();
    settings.key = qEnvironmentVariable("LOCALBASE_WEATHER_KEY").trimmed();
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue("LOCALBASE_WEATHER_TIMEOUT_MS", &ok);
    // An unset, non-numeric, zero or negative limit leaves the default of 20000 ms in place.
    if (ok && limit > 0) {
        settings.limitMs = limit;
    }
    const QUrl url(settings.url, QUrl::StrictMode);
    if (settings.key.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return std::nullopt;
    }
    return settings;
}

// Separates silence from a bad reply: the handler gives 424 when answered is false, and 422 when
// an answer came but is not a 200 with a JSON object.
struct ProviderAnswer {
    bool answered = false; // false: no connection, or no full answer within the limit
    int status = 0;
    QByteArray body;
};

// One GET on a thread of its own, so the connection thread never spins an event loop of its own
// inside a request (its other connections would be served in the middle of this one).
ProviderAnswer fetchFromProvider(const QUrl &url, int limitMs) {
    ProviderAnswer answer;
    // The answer is captured by reference, which holds only because the function waits for the
    // thread before returning. The address and limit are copied. The network manager and reply are
    // created inside the lambda so that they belong to the worker thread, whose local event loop
    // drives them.
    QThread *worker = QThread::create([&answer, url, limitMs] {
        QNetworkAccessManager network;
        QNetworkRequest request(url);
        request.setTransferTimeout(limitMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The transfer timeout above fires when no data moves for that long, so a slow trickle
        // could keep a request alive past it. This timer caps the whole wait.
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
            answer.answered = true;
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The body is kept only on success. Qt reports an HTTP status such as 404 as an error,
            // and the branch below then records the status and leaves the body empty.
            answer.body = reply->readAll();
        } else if (reply->isFinished() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            answer.answered = true;
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        }
        // After the timer has ended the loop the request may still be running, so it is stopped
        // here. The reply is deleted while its manager still exists.
        reply->abort();
        delete reply;
    });
    worker->start();
    // Waits with no limit of its own and relies on the timer inside the worker. A QThread must not
    // be deleted while it runs, so the delete has to follow the wait.
    worker->wait();
    delete worker;
    return answer;
}

// Appends site, first day and last day to the path of the configured address, dropping one
// trailing slash first so that none is doubled. With base path "/weather/" and site "1 High St",
// the path becomes "/weather/1%20High%20St/2024-03-01/2024-03-07".
QUrl providerAddress(const ProviderSettings &settings, const QString &siteAddress, const QDate &from, const QDate &to) {
    QUrl url(settings.url);
    // The address is one path segment: "/" and every other reserved character are encoded.
    const QString path = url.path(QUrl::FullyEncoded).chopped(url.path().endsWith(u'/') ? 1 : 0) + u'/' +
                         QString::fromLatin1(QUrl::toPercentEncoding(siteAddress)) + u'/' + from.toString(Qt::ISODate) +
                         u'/' + to.toString(Qt::ISODate);
    // Strict mode takes the path as already encoded. The default mode would encode the percent
    // signs again, turning "%20" into "%2520".
    url.setPath(path, QUrl::StrictMode);
    QUrlQuery query;
    // The values are stored unconverted, so this unit group has to match the columns, which are
    // named for millimetres, Celsius and miles per hour.
    query.addQueryItem(QStringLiteral("unitGroup"), QStringLiteral("uk"));
    query.addQueryItem(QStringLiteral("include"), QStringLiteral("days"));
    query.addQueryItem(QStringLiteral("contentType"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("key"), settings.key);
    // Replaces any query in the configured address. The key is now part of the URL, so the
    // finished address must stay out of logs and replies.
    url.setQuery(query);
    return url;
}

// Keeps a measured 0 distinct from no measurement: 0 mm of rain stays 0, while a missing or
// textual value becomes null.
QJsonValue numberOrNull(const QJsonValue &value) { return value.isDouble() ? value : QJsonValue(QJsonValue::Null); }

QJsonValue textOrNull(const QJsonValue &value) {
    return value.isString() && !value.toString().trimmed().isEmpty() ? QJsonValue(value.toString().trimmed())
                                                                     : QJsonValue(QJsonValue::Null);
}

// The provider's days inside the range as rows for the upsert; a day without a readable date, or
// outside the range, is passed over.
QJsonArray weatherRows(const QJsonObject &reply, const QDate &from, const QDate &to) {
    const QJsonObject stations = reply.value(QLatin1String("stations")).toObject();
    QJsonArray rows;
    for (const auto entries = reply.value(QLatin1String("days")).toArray(); const QJsonValue &entry : entries) {
        const QJsonObject day = entry.toObject();
        const std::optional<QDate> date = strictDate(day.value(QLatin1String("datetime")));
        if (!date || *date < from || *date > to) {
            continue;
        }
        // A day lists station ids, and the names sit in the reply's top-level "stations" object.
        // Only the first id is looked up; an empty list, an unknown id or a blank name leaves the
        // station null.
        QJsonValue station(QJsonValue::Null);
        const QJsonArray used = day.value(QLatin1String("stations")).toArray();
        if (!used.isEmpty()) {
            station = textOrNull(stations.value(used.first().toString()).toObject().value(QLatin1String("name")));
        }
        // These keys must match the column names in the insert's jsonb_to_recordset list. A key
        // that differs would be ignored there and its column filled with null.
        rows.append(
            QJsonObject{{QStringLiteral("weather_date"), date->toString(Qt::ISODate)},
                        {QStringLiteral("rainfall_mm"), numberOrNull(day.value(QLatin1String("precip")))},
                        {QStringLiteral("temperature_min_c"), numberOrNull(day.value(QLatin1String("tempmin")))},
                        {QStringLiteral("temperature_max_c"), numberOrNull(day.value(QLatin1String("tempmax")))},
                        {QStringLiteral("wind_speed_mph"), numberOrNull(day.value(QLatin1String("windspeed")))},
                        {QStringLiteral("wind_gust_mph"), numberOrNull(day.value(QLatin1String("windgust")))},
                        {QStringLiteral("conditions"), textOrNull(day.value(QLatin1String("conditions")))},
                        {QStringLiteral("station_name"), station}});
    }
    return rows;
}

FunctionReply importProjectWeather(FunctionCall &call) {
    if (call.caller.role != QLatin1String("authenticated") || call.caller.userId().isEmpty()) {
        return weatherRefusal(401, "Sign in to import weather.");
    }
    const QJsonObject body = call.body.toObject();
    const QUuid projectId = QUuid::fromString(body.value(QLatin1String("projectId")).toString().trimmed());
    std::optional<QDate> from = strictDate(body.value(QLatin1String("dateFrom")));
    std::optional<QDate> to = strictDate(body.value(QLatin1String("dateTo")));
    // Text that is not a UUID parses to the null UUID, so a missing and a malformed project id are
    // caught by the same test.
    if (projectId.isNull() || !from || !to) {
        return weatherRefusal(400, "Choose a project and the dates to import.");
    }
    // Dates given in reverse are accepted and put in order. The day count, the provider's path and
    // the row filter below all rely on from not being after to.
    if (*to < *from) {
        std::swap(from, to);
    }
    // Both ends count, hence the + 1: 2024-01-01 to 2024-12-31 is 365 days apart and makes 366,
    // which passes, while ending on 2025-01-01 makes 367 and is refused.
    if (from->daysTo(*to) + 1 > maximumDays) {
        return weatherRefusal(400, "Import at most 366 days at a time.");
    }
    const std::optional<ProviderSettings> settings = providerSettings();
    if (!settings) {
        return weatherRefusal(501, "Weather import is not set up.");
    }

    const QByteArray project = projectId.toByteArray(QUuid::WithoutBraces);
    // Visibility is the caller's own: the same row-level security as any read of the project.
    const PgResult found = call.gateway.queryAsCaller(
        call.caller,
        "select coalesce(btrim(site_address), ''), workspace_id::text from public.projects where id = $1::uuid",
        {project}, true);
    // A project that does not exist and one hidden from the caller both yield no row, so the reply
    // cannot tell them apart.
    if (found.rows() == 0) {
        return weatherRefusal(404, "The project was not found or is not available to you.");
    }
    // The query turns a null address into empty text and trims spaces, so one test covers both
    // null and blank.
    const QString siteAddress = found.text(0, 0);
    if (siteAddress.isEmpty()) {
        return weatherRefusal(422, "Add the project's site address before importing weather.");
    }
    // A null workspace travels as an empty parameter, and nullif in the insert turns it back into
    // null before the uuid cast.
    const QByteArray workspaceId = found.isNull(0, 1) ? QByteArray() : found.value(0, 1);

    const ProviderAnswer answer =
        fetchFromProvider(providerAddress(*settings, siteAddress, *from, *to), settings->limitMs);
    if (!answer.answered) {
        return weatherRefusal(424, "The weather service did not answer. Please try again later.");
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parseError);
    // Everything is checked before the first write, so an unusable answer leaves the stored days
    // untouched.
    if (answer.status != 200 || parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return weatherRefusal(422, "The weather service could not provide weather for this site address.");
    }
    const QJsonObject reply = document.object();
    // May be empty when no day falls in the range. The insert then writes nothing and the reply
    // reports 0 imported.
    const QJsonArray rows = weatherRows(reply, *from, *to);

    PgConnection &db = call.gateway.adminConnection();
    try {
        // All days go in as one JSON parameter and one statement, so they are stored together or
        // not at all. An existing day takes the new values, nulls included, so a measurement
        // absent this time clears the earlier one. Its workspace_id is not in the update list and
        // stays as first stored.
        db.exec(
            "insert into public.project_weather_days as w (project_id, workspace_id, weather_date, rainfall_mm, "
            "temperature_min_c, temperature_max_c, wind_speed_mph, wind_gust_mph, conditions, source_name, "
            "station_name) "
            "select $1::uuid, nullif($2, '')::uuid, d.weather_date, d.rainfall_mm, d.temperature_min_c, "
            "d.temperature_max_c, d.wind_speed_mph, d.wind_gust_mph, d.conditions, $3, d.station_name "
            "from jsonb_to_recordset($4::jsonb) as d(weather_date date, rainfall_mm numeric, "
            "temperature_min_c numeric, temperature_max_c numeric, wind_speed_mph numeric, wind_gust_mph numeric, "
            "conditions text, station_name text) "
            "on conflict (project_id, weather_date) do update set rainfall_mm = excluded.rainfall_mm, "
            "temperature_min_c = excluded.temperature_min_c, temperature_max_c = excluded.temperature_max_c, "
            "wind_speed_mph = excluded.wind_speed_mph, wind_gust_mph = excluded.wind_gust_mph, "
            "conditions = excluded.conditions, source_name = excluded.source_name, "
            "station_name = excluded.station_name, updated_at = now()",
            {project, workspaceId, QByteArray(weatherSourceName), QJsonDocument(rows).toJson(QJsonDocument::Compact)});
    } catch (...) {
        // The connection is borrowed from the gateway and outlives this call, so a failed
        // statement must not leave it inside an aborted transaction. The error then goes on to the
        // caller.
        db.rollback();
        throw;
    }

    // Counts the rows sent, whether inserted or updated, which can be fewer than the days asked
    // for. The dates are the ordered ones, so a reversed request comes back the right way round.
    QJsonObject out{{QStringLiteral("imported"), rows.size()},
                    {QStringLiteral("sourceName"), QString::fromUtf8(weatherSourceName)},
                    {QStringLiteral("dateFrom"), from->toString(Qt::ISODate)},
                    {QStringLiteral("dateTo"), to->toString(Qt::ISODate)}};
    // The place the provider matched to the site address, or null if it named none. The key is
    // present in the reply either way.
    const QJsonValue location = textOrNull(reply.value(QLatin1String("resolvedAddress")));
    out.insert(QStringLiteral("locationLabel"), location);
    return FunctionReply{200, out};
}

} // namespace

LOCALBASE_FUNCTION("import-project-weather", importProjectWeather);

} // namespace localbase
