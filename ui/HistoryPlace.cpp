/*
 * Builds one line that tells where a history entry wrote. The entry's inputs are read as JSON and,
 * by their "op", name a record by kind and offset, the size-limit header field, a new cube's
 * centre, or a cube record with its centre. The entry's change count and first change give the
 * byte place. Non-empty parts are joined with "; ".
 */
#include "ui/HistoryPlace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "model/Layout.h"
#include "session/EditNote.h"
#include "session/HistoryEntry.h"

namespace velkar::ui {
namespace {

QString Grouped(long long count) { return QString::fromStdString(GroupedCount(count)); }

// "Cube record 62" for the record that `inputs` names by kind and offset; empty when they name none.
QString RecordOf(const QJsonObject& inputs) {
    const std::string kindName = inputs.value(QStringLiteral("kind")).toString().toStdString();
    const std::optional<layout::CollisionKind> kind = layout::KindFromName(kindName);
    const QJsonValue offset = inputs.value(QStringLiteral("record_offset"));
    if (!kind || !offset.isDouble()) return {};
    // The offset is read as a JSON number and truncated to an integer.
    const auto recordOffset = static_cast<long long>(offset.toDouble());
    const std::int32_t size = layout::Info(*kind).recordSize;
    const QString name = QString::fromStdString(kindName);
    // An offset that is not a whole number of records is shown as such: if records were 40 bytes,
    // offset 80 would read "record 2" and offset 100 "record at offset 100".
    if (recordOffset % size != 0) return QStringLiteral("%1 record at offset %2").arg(name).arg(recordOffset);
    return QStringLiteral("%1 record %2").arg(name).arg(recordOffset / size);
}

// "centre 5, 1, -3" from the inputs' "center"; empty when they hold none.
QString CentreOf(const QJsonObject& inputs) {
    const QJsonArray centre = inputs.value(QStringLiteral("center")).toArray();
    // Any array length other than three gives no centre.
    if (centre.size() != 3) return {};
    QStringList parts;
    // Up to 9 significant digits, in the shortest of fixed or exponent form.
    for (const auto& v : centre) parts << QString::number(v.toDouble(), 'g', 9);
    return QStringLiteral("centre ") + parts.join(QStringLiteral(", "));
}

// The place that the command's inputs name.
QString InputsPlace(const std::string& text) {
    // Text that is not a JSON object gives an empty object, so every lookup below fails and the
    // place is empty.
    const QJsonObject inputs = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    const QString op = inputs.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("blank") || op == QLatin1String("restore")) return RecordOf(inputs);
    if (op == QLatin1String("set-size-limit")) return QStringLiteral("size limit in the header");
    if (op == QLatin1String("add-cube")) return CentreOf(inputs);
    // Any other op is read as naming a cube record by number, with its centre when given.
    const QJsonValue record = inputs.value(QStringLiteral("record"));
    if (!record.isDouble()) return {};
    const QString cube = QStringLiteral("Cube record %1").arg(static_cast<long long>(record.toDouble()));
    const QString centre = CentreOf(inputs);
    return centre.isEmpty() ? cube : cube + QStringLiteral(", ") + centre;
}

// Where the entry's bytes lie in the file before it.
QString BytesPlace(const HistoryEntry& entry) {
    const std::uint64_t count = entry.changeCount();
    // An entry with no changed bytes has no byte place.
    if (count == 0) return {};
    const QString first = Grouped(entry.firstChange());
    if (count == 1) return QStringLiteral("at byte %1").arg(first);
    return QStringLiteral("at %1 places from byte %2").arg(Grouped(static_cast<long long>(count)), first);
}

} // namespace

QString HistoryPlace(const HistoryEntry& entry) {
    QStringList parts;
    // Empty parts are dropped, so an entry with neither part gives an empty string.
    for (const QString& part : {InputsPlace(entry.inputs), BytesPlace(entry)})
        if (!part.isEmpty()) parts << part;
    return parts.join(QStringLiteral("; "));
}

} // namespace velkar::ui
