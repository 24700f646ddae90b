// What an open panel repaints when a reading arrives, counted with paint events on a real window
// (offscreen): an unchanged reading repaints nothing, a card repaints only the line or band that
// changed, the window, the viewport and the card's chrome stay untouched under the view, one
// sampling tick is one paint pass, and the dashboard's dot wakes the header only when it changes.
#include "PanelFixtureStores.h"
#include "DashboardFixture.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/DashCard.h"
#include "panels/DetailRow.h"
#include "panels/MetricPanel.h"
#include "panels/MetricPanelParts.h"
#include "panels/DashboardHeader.h"
#include "panels/DashboardPanel.h"
#include "panels/PanelHost.h"
#include "panels/PanelViewport.h"
#include "panels/PanelWindow.h"
#include "theme/Chrome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using namespace kestrevane;
using panelfixtures::Machine;

namespace {

// Every paint event a window's widgets receive, and the paint passes (update requests of the
// window that painted something) they came in.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    void clear() {
        painted.clear();
        passes = 0;
    }
    bool paintedAny(const QWidget* widget) const { return painted.count(widget) != 0; }

    std::map<const QWidget*, QRegion> painted;
    int passes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched == window_) {
            inPass_ = false;
        } else if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->window() == window_) {
                if (!inPass_) {
                    inPass_ = true;
                    ++passes;
                }
                painted[widget] += static_cast<QPaintEvent*>(event)->region();
            }
        }
        return false;
    }

private:
    QWidget* window_;
    bool inPass_ = false;
};

// A module's panel in its window as the app shows it, painted once and settled.
class OpenPanel {
public:
    OpenPanel(ModuleID module, bool reduceMotion) : fixture(Machine::laptop) {
        if (module == ModuleID::dash) {
            dashfixture::fillLaptop(fixture.store);
        }
        fixture.state.setActive(module);
        ViewEnvironment env;
        env.theme = fixture.state.theme();
        env.fonts = Fonts{fixture.state.skin()};
        env.reduceMotion = reduceMotion;
        host = new PanelHost(module, fixture.store, fixture.state, env, PanelCallbacks{});
        viewport = new PanelViewport(host, env, true, ViewportCallbacks{});
        window.setViewport(viewport, env);
        const int width = module == ModuleID::dash ? 560 : 380;
        window.resize(width, host->heightForWidth(width) + 26);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        log.clear();
    }

    // Runs the event loop until nothing is left to paint.
    static void settle() {
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
    }

    // The widgets under the module's view: none of them should repaint for a change inside it.
    std::vector<const QWidget*> underTheView() const {
        std::vector<const QWidget*> under{&window, viewport, viewport->scrollArea(), viewport->scrollArea()->viewport(),
                                          host};
        for (const QWidget* chrome : host->findChildren<PanelChrome*>()) {
            under.push_back(chrome);
            for (const QObject* child : chrome->children()) {
                if (auto* part = qobject_cast<const QWidget*>(child); part != nullptr && part != host->moduleView()) {
                    under.push_back(part);  // the card's content holder and its border overlay
                }
            }
        }
        return under;
    }

    panelfixtures::PanelFixture fixture;
    PanelWindow window;
    PanelHost* host = nullptr;
    PanelViewport* viewport = nullptr;
    PaintLog log{&window};
};

DashboardPanel* dashboardOf(const OpenPanel& open) { return static_cast<DashboardPanel*>(open.host->moduleView()); }

} // namespace

TEST(PanelRepaintTest, AReadingThatShowsNothingNewRepaintsNothing) {
    struct Case {
        const char* name;
        ModuleID module;
        std::function<void(MetricStore&)> change;
    };
    const std::vector<Case> cases{
        {"the same CPU reading again", ModuleID::dash,
         [](MetricStore& store) {
             CPUSnapshot cpu = store.cpu();
             cpu.efficiencyShare += 0.25;  // not shown on any card
             store.setCpu(cpu);
         }},
        {"a disk a hair fuller", ModuleID::dash,
         [](MetricStore& store) {
             DiskSnapshot disk = store.disk();
             disk.usedPct += 0.0001;  // the same text, the gauge's fill moves by far less than a pixel
             store.setDisk(disk);
         }},
        {"every core a hair busier", ModuleID::cpu,
         [](MetricStore& store) {
             CPUSnapshot cpu = store.cpu();
             for (double& core : cpu.perCore) {
                 core += 0.001;  // each bar's end moves by far less than a pixel
             }
             store.setCpu(cpu);
         }},
        {"a reading the CPU panel doesn't show", ModuleID::cpu,
         [](MetricStore& store) {
             MemSnapshot mem = store.mem();
             mem.usedGB += 0.5;
             store.setMem(mem);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPanel open(c.module, true);
        c.change(open.fixture.store);
        OpenPanel::settle();
        EXPECT_TRUE(open.log.painted.empty()) << open.log.painted.size() << " widgets repainted";
    }
}

TEST(PanelRepaintTest, ACardRepaintsOnlyTheLineThatChangedAndNothingUnderTheView) {
    OpenPanel open(ModuleID::dash, true);
    DashCard* cpuCard = dashboardOf(open)->cards()[0];
    CPUSnapshot cpu = open.fixture.store.cpu();
    cpu.total += 7;  // the figure changes; the load line and the history ring don't
    open.fixture.store.setCpu(cpu);
    OpenPanel::settle();

    ASSERT_TRUE(open.log.paintedAny(cpuCard));
    const QRect changed = open.log.painted[cpuCard].boundingRect();
    EXPECT_GT(changed.top(), 20) << "the label line repainted";
    EXPECT_LT(changed.bottom(), cpuCard->bandRect().top()) << "the band repainted";
    for (const DashCard* card : dashboardOf(open)->cards()) {
        if (card != cpuCard) {
            EXPECT_FALSE(open.log.paintedAny(card)) << card->spec().label.toStdString();
        }
    }
    for (const QWidget* under : open.underTheView()) {
        EXPECT_FALSE(open.log.paintedAny(under)) << under->metaObject()->className();
    }
}

TEST(PanelRepaintTest, ARowWhoseValueChangesRepaintsTheValueAlone) {
    OpenPanel open(ModuleID::cpu, true);
    auto* panel = static_cast<MetricPanel*>(open.host->moduleView());
    ASSERT_NE(panel->rowList(), nullptr);
    DetailRow* idle = panel->rowList()->rows().front();
    const QString before = idle->value();
    CPUSnapshot cpu = open.fixture.store.cpu();
    cpu.total += 9;
    open.fixture.store.setCpu(cpu);
    OpenPanel::settle();

    ASSERT_NE(idle->value(), before);
    ASSERT_TRUE(open.log.paintedAny(idle));
    EXPECT_FALSE(open.log.painted[idle].intersects(idle->labelRect().toAlignedRect()));
    EXPECT_TRUE(open.log.painted[idle].intersects(idle->valueRect().toAlignedRect()));
}

TEST(PanelRepaintTest, OneSamplingTickIsOnePaintPass) {
    for (const ModuleID module : {ModuleID::dash, ModuleID::cpu}) {
        SCOPED_TRACE(rawValue(module).toStdString());
        OpenPanel open(module, true);
        MetricStore& store = open.fixture.store;
        // What one tick sets, each with its own change signal.
        CPUSnapshot cpu = store.cpu();
        cpu.total += 9;
        for (double& core : cpu.perCore) {
            core = 100 - core;
        }
        store.setCpu(cpu);
        MemSnapshot mem = store.mem();
        mem.usedGB += 1;
        store.setMem(mem);
        NetSnapshot net = store.net();
        net.downKBs += 500;
        store.setNet(net);
        store.setNow(store.now().adding(1));
        OpenPanel::settle();
        EXPECT_EQ(open.log.passes, 1);
        EXPECT_FALSE(open.log.painted.empty());
        for (const QWidget* under : open.underTheView()) {
            EXPECT_FALSE(open.log.paintedAny(under)) << under->metaObject()->className();
        }
    }
}

TEST(PanelRepaintTest, TheBreathingDotWakesTheHeaderOnlyToShowANewStep) {
    // Over two whole breaths, from every millisecond: the step it shows lasts exactly until the
    // next millisecond that shows another one.
    for (qint64 at = 0; at < 4000; at += 7) {
        const DashboardHeader::BreathStep step = DashboardHeader::breathStep(at);
        ASSERT_GE(step.msUntilNext, 1) << at;
        EXPECT_EQ(DashboardHeader::breathStep(at + step.msUntilNext - 1).opacity, step.opacity) << at;
        EXPECT_NE(DashboardHeader::breathStep(at + step.msUntilNext).opacity, step.opacity) << at;
        EXPECT_GE(step.opacity, 0.349);
        EXPECT_LE(step.opacity, 1.0);
    }
    // A few steps a second, not a frame every few milliseconds.
    int changes = 0;
    for (qint64 at = 0; at < 2000; at += DashboardHeader::breathStep(at).msUntilNext) {
        ++changes;
    }
    EXPECT_GE(changes, 8);
    EXPECT_LE(changes, 16);

    // On screen a step repaints the dot's few pixels of the header, and nothing under the view.
    OpenPanel open(ModuleID::dash, false);
    DashboardHeader* header = dashboardOf(open)->header();
    ASSERT_TRUE(header->isBreathing());
    const double before = header->dotOpacity();
    QElapsedTimer waited;
    waited.start();
    while (header->dotOpacity() == before && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    OpenPanel::settle();
    ASSERT_NE(header->dotOpacity(), before);
    ASSERT_TRUE(open.log.paintedAny(header));
    EXPECT_LE(open.log.painted[header].boundingRect().width(), 12);
    for (const DashCard* card : dashboardOf(open)->cards()) {
        EXPECT_FALSE(open.log.paintedAny(card));
    }
    for (const QWidget* under : open.underTheView()) {
        EXPECT_FALSE(open.log.paintedAny(under)) << under->metaObject()->className();
    }
}
