// Scrolling a grid of 10,000 titles (three to a row, 375 x 667 points) one screen step at a
// time, and reloading it. Cells are reused, so the cost of a step is the cells that come into
// view, not the size of the grid.
//
// Target on the development machine: a scroll step (about a third of a screen) under 1 ms,
// a reload of the 10,000 items under 5 ms.

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/Label.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

class TitleCell : public ui::CollectionViewCell {
public:
    TitleCell() { title = contentView()->addSubview(std::make_unique<ui::Label>(ui::Rect(0, 200, 110, 20))); }
    ui::Label* title;
};

class Titles : public ui::CollectionViewDataSource {
public:
    int numberOfItemsInSection(ui::CollectionView&, int) override { return 10000; }
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& view, ui::IndexPath p) override {
        auto* cell = view.dequeue<TitleCell>("MediaCell", p);
        cell->title->setText("Title " + std::to_string(p.item));
        return cell;
    }
};

ui::FlowLayout grid() {
    ui::FlowLayout layout;
    layout.itemSize = ui::Size(116, 232);
    layout.minimumInteritemSpacing = 5;
    layout.minimumLineSpacing = 10;
    layout.sectionInset = {5, 5, 5, 5};
    return layout;
}

void ScrollStep(benchmark::State& state) {
    Titles titles;
    ui::CollectionView view(ui::Rect(0, 0, 375, 667), grid());
    view.registerClass<TitleCell>("MediaCell");
    view.setDataSource(&titles);
    view.visibleCells();
    double y = 0;
    const double end = view.contentSize().height() - 667;
    for (auto _ : state) {
        y += 220;
        if (y > end) y = 0;
        view.setContentOffset(ui::Point(0, y));
    }
    state.counters["cells"] = static_cast<double>(view.createdCellCount());
}
BENCHMARK(ScrollStep);

void Reload(benchmark::State& state) {
    Titles titles;
    ui::CollectionView view(ui::Rect(0, 0, 375, 667), grid());
    view.registerClass<TitleCell>("MediaCell");
    view.setDataSource(&titles);
    for (auto _ : state) {
        view.reloadData();
        benchmark::DoNotOptimize(view.visibleCells().size());
    }
}
BENCHMARK(Reload);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
