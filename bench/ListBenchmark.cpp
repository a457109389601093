// Opening a file of 1,000,000 objects in the window and showing its list,
// the whole "Open tree.klz" command; and the list alone over names already
// in memory. Run with QT_QPA_PLATFORM=offscreen (set when missing).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QListView>

#include <fstream>

#include "cli/SampleFile.h"
#include "model/CollisionFileLoader.h"
#include "ui/MainWindow.h"
#include "ui/ObjectListModel.h"
#include "ui/UserDialogs.h"

namespace {

using namespace velkar;

const sample::SampleShape kMillionObjects{100, 100, 1'000'000, 1};

const std::string& MillionObjectPath() {
    static const std::string path = [] {
        const std::string p = "/tmp/velkar-list-bench.klz";
        const auto bytes = sample::MakeSampleFile(kMillionObjects);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

class AnswerWithPath : public ui::UserDialogs {
public:
    explicit AnswerWithPath(QString path) : path_(std::move(path)) {}
    std::optional<QString> askOpenPath(const QString&) override { return path_; }
    void tell(const QString& title, const QString& message) override {
        qFatal("%s: %s", qPrintable(title), qPrintable(message));
    }

private:
    QString path_;
};

// "Open tree.klz" on the file, up to the list drawn with its last name selected.
void BM_OpenMillionObjectFile(benchmark::State& state) {
    AnswerWithPath dialogs(QString::fromStdString(MillionObjectPath()));
    ui::MainWindow window(&dialogs);
    window.show();
    auto* list = window.findChild<QListView*>(QStringLiteral("List1"));
    for (auto _ : state) {
        window.openFileFromDialog();
        list->repaint();
    }
    state.counters["objects"] = list->model()->rowCount();
}
BENCHMARK(BM_OpenMillionObjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list alone: a new set of a million names into the view, drawn at its end.
void BM_ShowMillionNames(benchmark::State& state) {
    const CollisionFile file = LoadCollisionFile(MillionObjectPath());
    ui::ObjectListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.resize(185, 366);
    view.setModel(&model);
    view.show();
    for (auto _ : state) {
        model.setNames(nullptr);
        model.setNames(&file.ObjectNames);
        const QModelIndex last = model.index(model.rowCount() - 1);
        view.setCurrentIndex(last);
        view.scrollTo(last);
        view.repaint();
    }
}
BENCHMARK(BM_ShowMillionNames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
