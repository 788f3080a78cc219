#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The RIBA Plan of Work stages, in stage order (0 to 7). Values are stored by the names in the
// tables of design_record.cpp ("concept" for conceptDesign: C++ reserves the word).
enum class DesignStage { strategic, briefing, conceptDesign, coordination, technical, construction, handover, use };

// The register sections, in the order the register shows them.
enum class DesignRecordKind {
    brief,
    team,
    deliverable,
    conceptReview,
    coordinated,
    tenderReview,
    clarification,
    awardHandover,
    meeting,
    change,
    readiness,
    handover,
};

enum class DesignRecordStatus { open, inReview, revise, approved, issued, complete, withdrawn, notApplicable };

// Each enumeration is stored by its value name exactly as written ("tenderReview", "inReview");
// `toString` is the enumeration's name, a dot and the value name, for logs and messages.
namespace designstage {
QList<DesignStage> all();
QString name(DesignStage stage);
QString label(DesignStage stage); // "1 - Preparation and Briefing"
QString toString(DesignStage stage);
// The stage whose name equals `text` exactly; labels and other spellings give none.
std::optional<DesignStage> fromName(const QString &text);
inline int number(DesignStage stage) { return static_cast<int>(stage); }
} // namespace designstage

namespace designkind {
QList<DesignRecordKind> all();
QString name(DesignRecordKind kind);
QString label(DesignRecordKind kind);
QString toString(DesignRecordKind kind);
std::optional<DesignRecordKind> fromName(const QString &text);
} // namespace designkind

namespace designstatus {
QList<DesignRecordStatus> all();
QString name(DesignRecordStatus status);
QString label(DesignRecordStatus status);
QString toString(DesignRecordStatus status);
std::optional<DesignRecordStatus> fromName(const QString &text);
// Approved, issued and withdrawn: a responsible person and evidence are required, and only
// approvers may move a record there.
bool needsReview(DesignRecordStatus status);
// Everything but open, in review and revise: nothing more is expected of the record.
bool isClosed(DesignRecordStatus status);
} // namespace designstatus

// One row of a project's design management register (table project_design_records). Edited through
// its row JSON: write it, replace keys, read it back. `version` is the backend's optimistic-concurrency
// counter; 0 means the record was never stored.
struct DesignRecord {
    QString id;
    QString projectId;
    QString title;
    QString package;
    QString owner;
    QString reference;
    QString revision;
    QString notes;
    QString evidence;
    QString currentUpdate;
    std::optional<DesignStage> ribaStage;
    std::optional<QString> responsibilityId;
    QString responsibilityTitle;
    DesignRecordKind kind = DesignRecordKind::brief;
    DesignRecordStatus status = DesignRecordStatus::open;
    std::optional<QDate> dueDate;
    std::optional<QDateTime> reviewedAt; // kept by the backend, never written
    qint64 version = 0;

    // Strict: throws RowTypeError when id, project_id, title or kind is missing or not text, when
    // kind or status names no value, when an optional text holds another type, or when version is
    // not a whole number.
    static DesignRecord fromJson(const QJsonObject &row);
    // The columns the app writes, trimmed where the user typed them; never version or review marks.
    QJsonObject toJson() const;
    // The first rule the record breaks, or none when it may be saved.
    std::optional<QString> validate() const;
    bool needsReview() const { return designstatus::needsReview(status); }
    bool isClosed() const { return designstatus::isClosed(status); }

    bool operator==(const DesignRecord &) const = default;
};

// The register's label for a project's stored design stage ("Briefing" -> "Stage 1 - Preparation and
// Briefing"); any text it does not know is returned unchanged.
QString projectDesignStageLabel(const QString &projectStage);

// The statuses a record of `kind` may take: team records only open, complete and not applicable.
QList<DesignRecordStatus> designStatusChoices(DesignRecordKind kind);

// Whether a record has a due date on a calendar day before the day of `now` (local days).
bool isDesignRecordOverdue(const DesignRecord &record, const QDateTime &now);

// The register's filters: a kind and a stage when given, and the status filter "Outstanding" (not
// closed), "Overdue" (not closed and due before today) or any other text (everything).
bool matchesDesignActionFilters(const DesignRecord &record, const QDateTime &now, const QString &statusFilter,
                                std::optional<DesignRecordKind> kind, std::optional<DesignStage> stage);

} // namespace pellorin
