#pragma once

#include <QByteArrayView>
#include <QCborMap>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace pellorin {

// The team sheet's stored records. A workspace keeps three JSON documents: the assignments of every
// week, the people added on the sheet itself, and its standard shift hours. The labour model and the
// site app read the same documents, so the readers stay exactly as tolerant as below and the writers
// emit exactly these keys, in this order.
//
// A team-sheet week starts on a Monday; its days are numbered 1 (Monday) to 7 (Sunday), and day d
// falls on the week start plus d - 1 calendar days.

// A set of team-sheet day numbers 1..7, iterated in ascending order. Numbers outside 1..7 are
// never held.
class TeamSheetDaySet {
public:
    TeamSheetDaySet() = default;
    TeamSheetDaySet(std::initializer_list<int> days) {
        for (int day : days) {
            insert(day);
        }
    }
    static TeamSheetDaySet fromList(const QList<int> &days);
    static TeamSheetDaySet weekdays() { return {1, 2, 3, 4, 5}; }

    // Ignored for a number outside 1..7.
    void insert(int day) {
        if (day >= 1 && day <= 7) {
            m_bits = static_cast<std::uint8_t>(m_bits | (1u << day));
        }
    }
    void remove(int day) {
        if (day >= 1 && day <= 7) {
            m_bits = static_cast<std::uint8_t>(m_bits & ~(1u << day));
        }
    }
    bool contains(int day) const { return day >= 1 && day <= 7 && (m_bits & (1u << day)) != 0; }
    bool isEmpty() const { return m_bits == 0; }
    int size() const;
    TeamSheetDaySet united(const TeamSheetDaySet &other) const { return fromBits(m_bits | other.m_bits); }
    TeamSheetDaySet intersected(const TeamSheetDaySet &other) const { return fromBits(m_bits & other.m_bits); }
    TeamSheetDaySet subtracted(const TeamSheetDaySet &other) const { return fromBits(m_bits & ~other.m_bits); }
    bool isSubsetOf(const TeamSheetDaySet &other) const { return (m_bits & ~other.m_bits) == 0; }
    QList<int> toList() const;
    bool operator==(const TeamSheetDaySet &) const = default;

    class const_iterator {
    public:
        int operator*() const { return m_day; }
        const_iterator &operator++() {
            m_day = next(m_bits, m_day + 1);
            return *this;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        friend class TeamSheetDaySet;
        const_iterator(std::uint8_t bits, int day) : m_bits(bits), m_day(next(bits, day)) { }
        static int next(std::uint8_t bits, int from) {
            while (from <= 7 && (bits & (1u << from)) == 0) {
                ++from;
            }
            return from;
        }
        std::uint8_t m_bits;
        int m_day;
    };
    const_iterator begin() const { return const_iterator(m_bits, 1); }
    const_iterator end() const { return const_iterator(m_bits, 8); }

private:
    static TeamSheetDaySet fromBits(unsigned bits) {
        TeamSheetDaySet set;
        set.m_bits = static_cast<std::uint8_t>(bits & 0xFEu);
        return set;
    }
    std::uint8_t m_bits = 0; // bit d set for day d
};

namespace team_plan {
// Two project ids that never name a real project: training days (shift "training"; the person's
// training row also carries their "to place" remark for the week) and sick days (shift "sickLeave").
inline constexpr const char *trainingProjectId = "pellorin-team-sheet-training";
inline constexpr const char *sickLeaveProjectId = "pellorin-team-sheet-sick-leave";
// Rows whose operative id begins with this stand for a named site manager on a project.
inline constexpr const char *siteManagerSchedulePrefix = "site-manager-schedule:";
inline constexpr const char *defaultJobDescription = "Site Operative";
} // namespace team_plan

// The days one person works on one project (or pseudo project) in one week.
struct TeamSheetAssignment {
    QDate weekStart; // normally a Monday; never moved on reading
    QString projectId;
    QString operativeId;
    QString operativeName;
    QString jobDescription;
    TeamSheetDaySet days;
    QString shift = QStringLiteral("day"); // "day", "night", "training" or "sickLeave"
    TeamSheetDaySet nightDays;             // a subset of `days`
    QString workingHours;
    QString comments;

    // None when the week start is missing or unreadable, the project, operative id or name is blank,
    // `days` is not a list, or no day is left and the row is neither a site-manager row nor commented.
    static std::optional<TeamSheetAssignment> fromJson(const QJsonObject &json);
    // The stored form, keys in order; night days outside `days` are left out, texts trimmed.
    QCborMap toJson() const;

    // The changeable values; each one not given keeps its old value. The week, project and person
    // of a row never change: a different one is a new row.
    struct Changes {
        std::optional<TeamSheetDaySet> days = std::nullopt;
        std::optional<QString> shift = std::nullopt;
        std::optional<TeamSheetDaySet> nightDays = std::nullopt;
        std::optional<QString> workingHours = std::nullopt;
        std::optional<QString> comments = std::nullopt;
    };
    TeamSheetAssignment changed(const Changes &changes) const;

    bool operator==(const TeamSheetAssignment &) const = default;
};

// A person added on the team sheet who needs no login: a direct operative, a site manager without a
// login, or agency labour.
struct TeamSheetOperative {
    QString id;
    QString name;
    QString jobDescription;
    QString homeLocation;
    QString resourceType = QStringLiteral("site_operative"); // or "site_manager", "agency_labour"
    std::optional<QString> contactPhone;                     // never blank when set
    std::optional<QString> contactEmail;
    std::optional<QString> agencyName;
    std::optional<QString> agencyContactName;
    std::optional<QString> agencyPhone;
    std::optional<QString> agencyEmail;

    // None when the id, name or job description is blank.
    static std::optional<TeamSheetOperative> fromJson(const QJsonObject &json);
    // All eleven keys in order; an absent optional value is null.
    QCborMap toJson() const;

    bool isSiteManager() const { return resourceType == QLatin1String("site_manager"); }
    bool isAgencyLabour() const { return resourceType == QLatin1String("agency_labour"); }
    // Agency labour counts as a site operative.
    bool isSiteOperative() const { return !isSiteManager(); }

    bool operator==(const TeamSheetOperative &) const = default;
};

// The workspace's standard shift hours: free text, never parsed.
struct TeamSheetHoursSettings {
    QString dayHours = QStringLiteral("07:00-19:00");
    QString nightHours = QStringLiteral("19:00-07:00");

    // Each value trimmed; a missing or blank one takes its default.
    static TeamSheetHoursSettings fromJson(const QJsonObject &json);
    QCborMap toJson() const;

    bool operator==(const TeamSheetHoursSettings &) const = default;
};

// A workspace's team sheet as loaded together. The empty state (no workspace) has no rows, no
// people and the default hours.
struct TeamSheetWorkspaceState {
    QList<TeamSheetAssignment> assignments; // every week
    QList<TeamSheetOperative> operatives;
    TeamSheetHoursSettings hours;

    bool operator==(const TeamSheetWorkspaceState &) const = default;
};

// Whole JSON documents. The readers take any value: one that is not a list gives an empty list, and
// entries that are not objects or that their record rejects are skipped. The writers give compact
// text with every object's keys in the records' order.
QList<TeamSheetAssignment> teamSheetAssignmentsFromJson(const QJsonValue &value);
QList<TeamSheetOperative> teamSheetOperativesFromJson(const QJsonValue &value);
// The same readers over a document's JSON text as stored (the text of one value; text that is not
// JSON reads as null), giving exactly what they give on Qt's parse of it, without building a
// QJsonObject per row. Safe on any thread.
QList<TeamSheetAssignment> teamSheetAssignmentsFromJsonText(QByteArrayView text);
QList<TeamSheetOperative> teamSheetOperativesFromJsonText(QByteArrayView text);
TeamSheetHoursSettings teamSheetHoursFromJsonText(QByteArrayView text);
QString teamSheetAssignmentsJsonText(const QList<TeamSheetAssignment> &assignments);
QString teamSheetOperativesJsonText(const QList<TeamSheetOperative> &operatives);
QString teamSheetHoursJsonText(const TeamSheetHoursSettings &hours);

// "yyyy-MM-dd" of the date, the year always four digits ("0999-01-05"). It does not move the date:
// callers pass the week's Monday. The key of a week everywhere: storage, publication, row matching.
QString teamSheetWeekKey(const QDate &date);

// The id of a generated site-manager row: the prefix, the project id, ":" and the manager's name
// trimmed and lower-cased with every run of characters other than a-z and 0-9 made one "-".
QString siteManagerScheduleId(const QString &projectId, const QString &managerName);
bool isSiteManagerSchedule(const TeamSheetAssignment &assignment);

namespace team_plan {
// The Monday of the date's week, by calendar days.
QDate mondayOf(const QDate &date);
} // namespace team_plan

} // namespace pellorin
