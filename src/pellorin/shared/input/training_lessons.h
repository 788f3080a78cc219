#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace pellorin {

// One guided training video. The lessons are constants; `number` is what menus show (two digits),
// `videoFile` the object's name in the "training-videos" storage bucket (its leading number is not the
// lesson's).
struct TrainingLesson {
    int number = 0;
    QString title;
    QString topic;
    QString videoFile;

    // "Open the guided " + topic + " lesson."
    QString tooltip() const;
    // The training web page: the configured address without trailing "/" plus one "/".
    QUrl websiteUri() const;
    // "01 · Company and team setup", as a menu entry.
    QString menuText() const;

    bool operator==(const TrainingLesson &other) const { return number == other.number; }
};

// All seventeen lessons, in the library's order.
const QList<TrainingLesson> &trainingLessons();
// The lessons of the site app: 8, 9, 10, 14 and 17.
const QList<TrainingLesson> &siteTrainingLessons();
// The lesson of a number (1 .. 17); lesson 1 for any other.
const TrainingLesson &trainingLesson(int number);
bool isSiteTrainingLesson(const TrainingLesson &lesson);

// The lessons for a route path, possibly none: the first matching rule decides.
QList<TrainingLesson> trainingLessonsForRoute(const QString &path);

// What a help button offers: `lessons`; with `siteOnly` only the site lessons among them, and lesson 8
// alone when none of them is one.
QList<TrainingLesson> offeredTrainingLessons(const QList<TrainingLesson> &lessons, bool siteOnly);

namespace detail {
// The training page address with trailing slashes removed and one added.
QUrl trainingWebsiteUri(const QString &configuredAddress);
} // namespace detail

} // namespace pellorin
