// qw-window-bench: how long the window takes to show a report tree of 100,000 nodes and to clear it
// with its progress label. A benchmark, not a test: it prints figures and judges nothing.
//
//   qw-window-bench [--nodes N[,N...]] [--reps N] [--keep-files]
//
// --nodes  tree sizes to measure (default 10000,100000): for each, a configuration made with that many
//          findings (bench/config_generator.h) is checked through the window, and a flat tree of that
//          many findings under one configuration line is put into the window's tree
// --reps   repetitions of each measurement (default 3); the median is printed, with min and max
// --keep-files  leave the temporary folder (registry, made configurations) in place
//
// The real window TForm1 is used, with services of the bench's own: a registry file and a Wine prefix
// in a temporary folder, the allowed-symbols files of data/, and dialogs that answer yes and never
// wait. The window runs offscreen (QT_QPA_PLATFORM=offscreen unless set otherwise).
//
// Steps, each timed on its own with QElapsedTimer:
//   run        Next on the "ready" page: the check fills the window's tree, the model is attached
//              again and the configuration lines are opened (the flat tree: filled directly instead)
//   attach     ReportTreeModel::Detach then Attach (the row table of every node)
//   show       the configuration lines opened and the whole window painted
//   scroll     scrolled to the last line and painted
//   expandAll  every line opened and painted, then scrolled to the end and painted
//   rerun      Back and Next: the second run clears the filled tree in the window's own way (the
//              progress label), then checks again (realistic tree only)
//   close      the close box: the close question (yes), Detach, ClearReportTree with the window's
//              progress display, as the window does on close
// A "painted" step ends with QWidget::repaint() of the window and the pending events handled; the
// bench counts the paint events of the tree's viewport and of the progress label Label7 to show that
// painting happened.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/config_generator.h"
#include "registry/system_registry.h"
#include "storage/compound_writer.h"
#include "storage/cp1251.h"
#include "wizard/form1.h"
#include "wizard/report_tree_model.h"
#include "wizard/wizard_dialogs.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Dialogs that never wait: the close question is answered yes, the file dialog gives the next queued
// file, the folder dialog is cancelled; warnings and errors are printed (none is expected).
class BenchDialogs : public qw::WizardDialogs {
 public:
  void Warning(QWidget*, const QString& text) override {
    std::fprintf(stderr, "warning box: %s\n", text.toUtf8().constData());
  }
  void Error(QWidget*, const QString& text) override { std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData()); }
  bool ConfirmClose(QWidget*) override { return true; }
  std::optional<QString> OpenConfigurationFile(QWidget*) override {
    if (files.empty()) return std::nullopt;
    QString f = files.front();
    files.pop_front();
    return f;
  }
  std::optional<QString> ChooseReportFolder(QWidget*) override { return std::nullopt; }

  std::deque<QString> files;
};

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts[watched];
    return false;
  }
  std::map<QObject*, int> counts;
};

// A folder of the bench's own, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "qw-window-bench-XXXXXX").string();
#ifdef _WIN32
    path_ = fs::temp_directory_path() / "qw-window-bench";
    fs::create_directories(path_);
#else
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
#endif
  }
  ~TempFolder() {
    std::error_code ec;
    if (!keep) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  bool keep = false;

 private:
  fs::path path_;
};

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Paints the whole window now, as the window's own repaint points do, and handles what is pending
// (the tree view lays its items out on a posted event).
void PaintNow(qw::TForm1& form) {
  QCoreApplication::processEvents();
  form.repaint();
  QCoreApplication::processEvents();
}

struct Sample {
  std::map<std::string, std::vector<double>> ms;  // step -> one figure per repetition
  std::vector<std::string> order;                 // steps in the order first met
  int64_t nodes = 0;
  int label_paints = 0;
  int viewport_paints = 0;
  std::string last_caption;

  void Add(const std::string& step, double value) {
    if (!ms.count(step)) order.push_back(step);
    ms[step].push_back(value);
  }
};

struct Environment {
  fs::path settings_file, prefix, program;
  qw::SystemRegistry system;
  BenchDialogs dialogs;
};

std::unique_ptr<qw::TForm1> OpenForm(Environment& env) {
  qw::WizardServices s;
  s.registry = env.system.registry.get();
  s.map_path = env.system.map_path;
  s.dialogs = &env.dialogs;
  s.symbol_folders = {env.program};
  s.app_path = "/opt/quorvane/bin/quorvane-wizard";
  auto form = std::make_unique<qw::TForm1>(std::move(s));
  form->show();
  QCoreApplication::processEvents();
  return form;
}

// The steps from an attached, filled tree on the results page to the end of the close.
void ShowScrollExpandClose(qw::TForm1& form, Sample& sample, PaintCounter& paints, bool rerun) {
  QElapsedTimer t;
  QWidget* viewport = form.TreeView1->viewport();

  t.start();
  form.TreeModel->Detach();
  form.TreeModel->Attach();
  sample.Add("attach (Detach + Attach)", Ms(t));

  paints.counts.clear();
  t.start();
  for (int i = 0; i < form.TreeModel->rowCount(); ++i) form.TreeView1->expand(form.TreeModel->index(i, 0));
  PaintNow(form);
  sample.Add("show (configuration lines opened, painted)", Ms(t));

  t.start();
  form.TreeView1->scrollToBottom();
  PaintNow(form);
  sample.Add("scroll to the end, painted", Ms(t));

  t.start();
  form.TreeView1->expandAll();
  PaintNow(form);
  sample.Add("expandAll, painted", Ms(t));

  t.start();
  form.TreeView1->scrollToBottom();
  PaintNow(form);
  sample.Add("scroll to the end (all open), painted", Ms(t));
  sample.viewport_paints = paints.counts[viewport];
  // The last line of the tree must now be in sight: the figures are of a view that really shows it.
  QModelIndex last;
  for (QModelIndex parent; form.TreeModel->rowCount(parent) > 0;) {
    last = form.TreeModel->index(form.TreeModel->rowCount(parent) - 1, 0, parent);
    parent = last;
  }
  if (!last.isValid() || !form.TreeView1->visualRect(last).intersects(viewport->rect()))
    throw std::runtime_error("the last line of the tree is not in sight after scrolling to the end");

  if (rerun) {
    // A second run from the results page clears the tree under the progress label, then checks.
    t.start();
    form.BackClick();
    form.NextClick();
    sample.Add("rerun: Back + Next (clear + check + attach)", Ms(t));
    if (form.PageControl1->currentIndex() != qw::TForm1::kResultTab) throw std::runtime_error("the rerun did not end on the results page");
  }

  paints.counts.clear();
  t.start();
  form.close();
  sample.Add("close (Detach + ClearReportTree, Label7)", Ms(t));
  sample.label_paints = paints.counts[form.Label7];
  sample.last_caption = form.Label7->text().toStdString();
  if (!form.Tree().Empty()) throw std::runtime_error("the tree was not cleared on close");
}

// A real check of a made configuration through the window: the configuration chosen by hand, the
// settings page as it opens (every check option on) with Russian.sbl, Next on the "ready" page.
void MeasureCheckedTree(Environment& env, const fs::path& configuration, Sample& sample, PaintCounter& paints) {
  std::unique_ptr<qw::TForm1> form = OpenForm(env);
  form->NextClick();  // the configurations page
  env.dialogs.files.push_back(QString::fromStdString(configuration.string()));
  form->AddManually->click();
  form->NextClick();  // the settings page
  const int symbols = form->SymbolsFiles->findText("Russian.sbl");
  if (symbols < 0) throw std::runtime_error("Russian.sbl is not listed");
  form->SymbolsFiles->setCurrentIndex(symbols);
  emit form->SymbolsFiles->activated(symbols);
  form->NextClick();  // the "ready" page
  if (form->PageControl1->currentIndex() != qw::TForm1::kGetReady) throw std::runtime_error("the ready page was not reached");

  form->Label7->installEventFilter(&paints);
  form->TreeView1->viewport()->installEventFilter(&paints);

  QElapsedTimer t;
  t.start();
  form->NextClick();
  sample.Add("run: Next (check + attach + open lines)", Ms(t));
  if (form->PageControl1->currentIndex() != qw::TForm1::kResultTab) throw std::runtime_error("the run did not end on the results page");
  sample.nodes = form->Tree().NodeCount();
  ShowScrollExpandClose(*form, sample, paints, true);
}

// One configuration line with `findings` findings under it: the worst shape for the view (one
// parent with a hundred thousand rows). No check gives that shape from a made file, so the bench
// fills the window's tree itself, detached as a run does; the window gives its tree read-only, and it
// is not a const object, so casting the const away is sound.
void MeasureFlatTree(Environment& env, int64_t findings, Sample& sample, PaintCounter& paints) {
  std::unique_ptr<qw::TForm1> form = OpenForm(env);
  form->PageControl1->setCurrentIndex(qw::TForm1::kResultTab);
  form->Label7->installEventFilter(&paints);
  form->TreeView1->viewport()->installEventFilter(&paints);
  auto& tree = const_cast<qw::ReportTree&>(form->Tree());
  const std::string lead = qw::Utf8ToCp1251("Ошибка в тексте диалога: недопустимый символ в строке ");

  QElapsedTimer t;
  t.start();
  form->TreeModel->Detach();
  qw::ReportNode& root = tree.AddConfigurationNode(qw::Utf8ToCp1251("Торговля (/tmp/1Cv7.MD)"));
  for (int64_t i = 0; i < findings; ++i) tree.AddFinding(root, lead + std::to_string(i + 1), qw::Icon::YellowLight);
  form->TreeModel->Attach();
  sample.Add("fill (directly) + attach", Ms(t));
  sample.nodes = tree.NodeCount();
  ShowScrollExpandClose(*form, sample, paints, false);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintSample(const char* shape, const Sample& s, int64_t asked) {
  std::printf("\n%s, %lld findings asked: %lld nodes in the tree\n", shape, static_cast<long long>(asked),
              static_cast<long long>(s.nodes));
  std::printf("| step | median ms | min | max |\n|---|---:|---:|---:|\n");
  for (const std::string& step : s.order) {
    const std::vector<double>& v = s.ms.at(step);
    std::printf("| %s | %.1f | %.1f | %.1f |\n", step.c_str(), Median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  }
  std::printf("progress captions on close (every 25 nodes): %lld; Label7 paints (last repetition): %d; "
              "last caption: \"%s\"\n",
              static_cast<long long>((s.nodes - 1) / 25), s.label_paints, s.last_caption.c_str());
  std::printf("tree viewport paints (show to expandAll, last repetition): %d\n", s.viewport_paints);
}

void PrintMachine() {
  std::string model = "?";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) model = line.substr(colon + 2);
      break;
    }
  }
  std::string load = "?";
  std::ifstream loadavg("/proc/loadavg");
  std::getline(loadavg, load);
  std::printf("machine: nproc %u, CPU %s, load average %s, Qt %s, platform %s\n", std::thread::hardware_concurrency(),
              model.c_str(), load.c_str(), qVersion(), QGuiApplication::platformName().toUtf8().constData());
}

std::vector<int64_t> ParseList(const char* text) {
  std::vector<int64_t> out;
  std::string s(text);
  size_t at = 0;
  while (at <= s.size()) {
    const size_t comma = s.find(',', at);
    const std::string part = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const long long v = std::atoll(part.c_str());
    if (v <= 0) throw std::invalid_argument("bad --nodes value: " + part);
    out.push_back(v);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

// Qt's messages, less the offscreen platform's note that it cannot raise a window (the run raises
// the window at its start).
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || text.contains("does not support raise()")) return;
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  std::vector<int64_t> sizes = {10000, 100000};
  int reps = 3;
  bool keep = false;
  try {
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--nodes") == 0 && i + 1 < argc) {
        sizes = ParseList(argv[++i]);
      } else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
        reps = std::max(1, std::atoi(argv[++i]));
      } else if (std::strcmp(argv[i], "--keep-files") == 0) {
        keep = true;
      } else {
        std::fprintf(stderr, "usage: qw-window-bench [--nodes N[,N...]] [--reps N] [--keep-files]\n");
        return 2;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qw-window-bench: %s\n", e.what());
    return 2;
  }

  QApplication app(argc, argv);
  try {
    TempFolder dir;
    dir.keep = keep;
    Environment env;
    env.settings_file = dir.path() / "config" / "registry.reg";
    env.prefix = dir.path() / "wine";
    env.program = dir.path() / "program";
    fs::create_directories(env.prefix / "dosdevices");
    fs::create_directories(env.prefix / "drive_c");
    fs::create_directory_symlink("../drive_c", env.prefix / "dosdevices" / "c:");
    fs::create_directories(env.program);
    for (const char* name : {"Russian.sbl", "Ukrainian.sbl"})
      fs::copy_file(fs::path(QW_SOURCE_DIR) / "data" / name, env.program / name);
    env.system = qw::OpenLinuxRegistry(env.settings_file, env.prefix);

    PrintMachine();
    PaintCounter paints;
    for (const int64_t n : sizes) {
      // The configuration with n findings, in the proportions of the command
      // (qw-make-config --size 100 --streams 100000 --seed 3 --findings 100000).
      qw::bench::GeneratorOptions options;
      options.target_streams = static_cast<uint64_t>(n);
      options.target_bytes = std::max<uint64_t>(1u << 20, (static_cast<uint64_t>(n) << 20) / 1000);
      options.findings = static_cast<uint64_t>(n);
      options.seed = 3;
      const fs::path file = dir.path() / ("findings-" + std::to_string(n)) / "1Cv7.MD";
      fs::create_directories(file.parent_path());
      {
        QElapsedTimer t;
        t.start();
        const qw::bench::GeneratedConfiguration made = qw::bench::GenerateConfiguration(options);
        qw::WriteCompoundFile(made.root, file, {});
        std::printf("\nmade %s: %llu finding lines, %llu streams, %.0f ms\n", file.string().c_str(),
                    static_cast<unsigned long long>(made.stats.finding_lines),
                    static_cast<unsigned long long>(made.stats.streams), Ms(t));
      }
      Sample checked, flat;
      for (int r = 0; r < reps; ++r) MeasureCheckedTree(env, file, checked, paints);
      for (int r = 0; r < reps; ++r) MeasureFlatTree(env, n, flat, paints);
      PrintSample("checked configuration", checked, n);
      PrintSample("flat tree", flat, n);
      std::fflush(stdout);
      fs::remove(file);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qw-window-bench: %s\n", qw::Cp1251ToUtf8(e.what()).c_str());
    return 1;
  }
}
