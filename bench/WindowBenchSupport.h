#pragma once
// What the window benchmarks share: sample files written to disk once per
// run, a dialog seam that answers with a path and stops at any message, and
// the median of paired ratios.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "sample/SampleFile.h"
#include "ui/UserDialogs.h"

namespace velkar::bench {

// The sample of `shape` at a fixed path under /tmp, written on first use.
inline const std::string& SamplePath(const sample::SampleShape& shape) {
    static std::map<std::string, std::string> written;
    const std::string key = std::to_string(shape.cellsX) + "x" + std::to_string(shape.cellsZ) + "-" +
                            std::to_string(shape.objects) + "-" + std::to_string(shape.seed);
    auto it = written.find(key);
    if (it != written.end()) return it->second;
    const std::string path = "/tmp/velkar-bench-" + key + ".klz";
    const auto bytes = sample::MakeSampleFile(shape);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return written.emplace(key, path).first->second;
}

// Answers "Open tree.klz" with `path`; any message means the benchmark went wrong.
class AnswerWithPath : public ui::UserDialogs {
public:
    explicit AnswerWithPath(QString path = {}) : path(std::move(path)) {}
    std::optional<QString> askOpenPath(const QString&) override { return path; }
    void tell(const QString& title, const QString& message) override {
        qFatal("%s: %s", qPrintable(title), qPrintable(message));
    }
    QString path;
};

// Counts the paint events `widget` receives, so that a benchmark can wait
// for a drawing that did happen rather than time a repaint Qt skipped.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    // Runs the event loop until a paint event came after `before` paints;
    // aborts after ten seconds, since then the benchmark timed nothing.
    void waitForPaintAfter(int before) {
        QElapsedTimer timer;
        timer.start();
        while (paints <= before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 10000) qFatal("the widget was never painted");
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The main of a window benchmark: runs its benchmarks in an application on
// the offscreen platform unless another is asked for; 1 for unknown arguments.
inline int RunWindowBenchmarks(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace velkar::bench
