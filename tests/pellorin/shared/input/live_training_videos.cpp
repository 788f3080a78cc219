// The training videos' bucket on the test backend: a signed-in user may sign a link to a video, a
// caller without a session may not, and nobody but the service role puts videos there.

#include "backend_http.h"
#include "test_backend.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>
#include <QtTest>

#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::BackendHttp;

namespace {

// Sends one upload and waits for the answer in a local event loop, so the tests can treat it as a
// plain call. It returns the HTTP status, or 0 when no answer came. The apikey header is the same
// for all callers; the bearer token alone decides who is uploading.
int uploadVideo(BackendHttp &http, const QString &name, const QByteArray &token) {
    QNetworkRequest request(QUrl(http.url + "/storage/v1/object/training-videos/" + name));
    request.setRawHeader("apikey", http.anonKey);
    request.setRawHeader("Authorization", "Bearer " + token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "video/mp4");
    QNetworkAccessManager network;
    QNetworkReply *reply = network.post(request, QByteArray("not really a video"));
    QEventLoop loop;
    // The reply finishes only from within an event loop, so connecting after post() and before
    // exec() misses nothing.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

class LiveTrainingVideos : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signedInUsersSignLinks() {
        BackendHttp http;
        // A fresh name for each run, so a video left by an earlier run cannot make the upload
        // fail.
        const QString name = "lesson-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".mp4";
        QCOMPARE(uploadVideo(http, name, http.serviceKey), 200);
        const auto [token, userId] =
            http.signUp(testing::uniqueEmail("trainee"),
                        QJsonObject{{"full_name", "Tia Trainee"}, {"business_name", "Training Test Ltd"}});
        QVERIFY(!token.isEmpty());

        const auto signedLink = http.send("POST", "/storage/v1/object/sign/training-videos/" + name,
                                          QJsonObject{{"expiresIn", 3600}}, token, {});
        QCOMPARE(signedLink.status, 200);
        // The returned path is relative to the storage service, so "/storage/v1" has to be put in
        // front. The request passes no session token: the signed link alone must open the video.
        const QString path = signedLink.object().value("signedURL").toString();
        QVERIFY(path.contains(name));
        QCOMPARE(http.send("GET", "/storage/v1" + path, QJsonValue::Undefined, {}, {}).status, 200);

        // The anonymous key stands in the place of a session token, which is how a caller who has
        // not signed in appears.
        const auto anonymous = http.send("POST", "/storage/v1/object/sign/training-videos/" + name,
                                         QJsonObject{{"expiresIn", 3600}}, http.anonKey, {});
        QVERIFY2(anonymous.status >= 400, anonymous.body.constData());
        // The new name matters: under the old one the refusal might only mean that the video
        // already exists.
        QVERIFY(uploadVideo(http, "own-" + name, token) >= 400);
    }
};

} // namespace

PELLORIN_TEST_MAIN(LiveTrainingVideos)
#include "live_training_videos.moc"
