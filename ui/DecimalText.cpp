#include "ui/DecimalText.h"

#include "text/NumberText.h"

namespace velkar::ui {
namespace {

QString TrimBlanks(const QString& text) {
    qsizetype first = 0, end = text.size();
    while (first < end && text[first] == u' ') ++first;
    while (end > first && text[end - 1] == u' ') --end;
    return text.mid(first, end - first);
}

} // namespace

std::optional<float> ReadCoordinate(const QString& text) {
    QString normal = text;
    normal.replace(u',', u'.');
    return ParseDecimalFloat(normal.toStdString(), '.');
}

QString NormaliseDecimalSeparator(const QString& text) {
    QString current = text;
    const qsizetype length = text.size();
    // The trim can shorten the text under the walk; positions past its end hold nothing.
    for (qsizetype p = 0; p < length; ++p) {
        if (p < current.size() && current[p] == u'.') {
            current[p] = u',';
            current = TrimBlanks(current);
        }
    }
    return current;
}

} // namespace velkar::ui
