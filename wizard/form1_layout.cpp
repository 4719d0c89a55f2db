// The controls of TForm1: captions, hints, start states and where they stand.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

#include "engine/program_info.h"
#include "wizard/form1.h"
#include "wizard/messages.h"
#include "wizard/qt_text.h"
#include "wizard/report_icons.h"
#include "wizard/report_tree_model.h"
#include "wizard/wizard_dialogs.h"

namespace qw {
namespace {

// The fixed client area, and where the page stack and the buttons stand in it.
constexpr int kClientWidth = 939;
constexpr int kClientHeight = 672;
constexpr int kPagesLeft = 281;
constexpr int kPictureHeight = 497;
constexpr int kButtonTop = 630;

// Sets the Qt object name that tests and screenshots look controls up by, and returns the widget
// so that creating and naming are one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The text comes as CP1251 bytes and is converted here; wrapping is turned off only for Label4,
// which shares its row with the combo box.
QLabel* NewLabel(const std::string& cp1251, const char* name, QWidget* parent, bool wrap = true) {
  QLabel* label = Named(new QLabel(FromCp1251(cp1251), parent), name);
  label->setWordWrap(wrap);
  return label;
}

// A label whose text may be a long path: it wraps anywhere instead of widening the page.
QLabel* NewPathLabel(const char* name, QWidget* parent) {
  QLabel* label = Named(new QLabel("?", parent), name);
  label->setWordWrap(true);
  // The Ignored horizontal policy is what does it: the layout disregards the text's width and
  // gives the label whatever the column has.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

void MakeBold(QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}

// A read-only memo in the window's background colour.
QPlainTextEdit* NewMemo(const std::string& cp1251, const char* name, QWidget* parent) {
  QPlainTextEdit* memo = Named(new QPlainTextEdit(FromCp1251(cp1251), parent), name);
  memo->setReadOnly(true);
  QPalette p = memo->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Window));
  memo->setPalette(p);
  return memo;
}

}  // namespace

void TForm1::BuildWindow() {
  // Built with explicit lengths, so the two constants need no terminating null.
  const QString title = QString::fromLatin1(kProgramTitle.data(), static_cast<int>(kProgramTitle.size()));
  const QString version = QString::fromLatin1(kProgramVersion.data(), static_cast<int>(kProgramVersion.size()));
  const QString app_title = title + " v" + version + ".";
  QApplication::setApplicationDisplayName(app_title);
  setWindowTitle(app_title);
  setWindowIcon(ProgramIcon());
  // Fixed size: the system menu and the minimise box, nothing to resize or maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The pages' layouts all work inside this fixed 939 by 672 area.
  setFixedSize(kClientWidth, kClientHeight);
  // The platform's "MS Sans Serif" where it exists; elsewhere the system's sans serif, which has the
  // Cyrillic letters.
  QFont f = font();
  f.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", f.family()});
  setFont(f);

  PageControl1 = Named(new QStackedWidget(this), "PageControl1");
  // The stack fills the area right of the picture: left 281, top 4, width 939 - 281 - 4 = 654,
  // height 630 - 12 = 618, ending 8 px above the buttons.
  PageControl1->setGeometry(kPagesLeft, 4, kClientWidth - kPagesLeft - 4, kButtonTop - 12);
  // Pages are added in the order of the Page enum, so each enumerator is its page's index in the
  // stack.
  PageControl1->addWidget(BuildWellcome());
  PageControl1->addWidget(BuildConfigs());
  PageControl1->addWidget(BuildSettingsTab());
  PageControl1->addWidget(BuildGetReady());
  PageControl1->addWidget(BuildResultTab());
  PageControl1->setCurrentIndex(kWellcome);

  Image1 = Named(new QLabel(this), "Image1");
  // Its width follows the page stack's left edge, as the form sets it at start-up.
  Image1->setGeometry(0, 0, PageControl1->geometry().left() - 4, kPictureHeight);
  Image1->setScaledContents(true);
  // The picture is made for the label's size, which is known only because setGeometry came first.
  Image1->setPixmap(SidePicture(Image1->size()));

  Label7 = Named(new QLabel(this), "Label7");
  // Sits under the picture, inset 8 px on each side (width = picture width - 16) and 60 px tall;
  // it stays hidden until shown.
  Label7->setGeometry(8, kPictureHeight + 8, Image1->width() - 16, 60);
  Label7->setWordWrap(true);
  Label7->setStyleSheet("color: #d00000;");
  Label7->hide();

  Contact = NewLabel(msg::kContactLine, "Contact", this);
  // Its top is 10 px above the buttons' top, so the 44 px tall line overlaps their row, to the
  // left of them.
  Contact->setGeometry(8, kButtonTop - 10, Image1->width() - 16, 44);
  // Disabled, so the line is drawn greyed.
  Contact->setEnabled(false);

  Back = Named(new QPushButton(FromCp1251(msg::kBackCaption), this), "Back");
  Next = Named(new QPushButton(FromCp1251(msg::kNextCaption), this), "Next");
  Exit = Named(new QPushButton(FromCp1251(msg::kExitCaption), this), "Exit");
  // Slots are 118 px apart, counted from the right edge: Back at 939 - 354 - 4 = 581, Next at 699,
  // and Exit at 825 after an extra 8 px; each is 110 wide, so Exit ends 4 px from the edge and the
  // gaps are 8 and 16 px.
  Back->setGeometry(kClientWidth - 3 * 118 - 4, kButtonTop, 110, 30);
  Next->setGeometry(kClientWidth - 2 * 118 - 4, kButtonTop, 110, 30);
  Exit->setGeometry(kClientWidth - 118 - 4 + 8, kButtonTop, 110, 30);
  // The window opens on the first page, where there is nothing to go back to.
  Back->setEnabled(false);
  for (QPushButton* b : {Back, Next, Exit}) b->setAutoDefault(false);
  // Exit is the window's cancel button: Esc presses it on every page.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WindowShortcut);
  // Through click() the shortcut emits clicked, so ExitClick runs exactly as for a mouse press,
  // and not at all while Exit is disabled.
  connect(esc, &QShortcut::activated, Exit, &QPushButton::click);

  // Centred on the screen.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
}

QWidget* TForm1::BuildWellcome() {
  QWidget* page = Named(new QWidget, "Wellcome");
  // Each page keeps its tab caption as its window title; the stack itself shows no tabs.
  page->setWindowTitle(FromCp1251(msg::kTabWellcome));
  auto* box = new QVBoxLayout(page);
  const std::string app_title =
      std::string(kProgramTitle) + " v" + std::string(kProgramVersion) + ".";
  Start = NewLabel(msg::kWelcomeLead + app_title, "Start", page);
  QFont big = Start->font();
  big.setBold(true);
  // Bold at 1.4 times the page's point size: 8 pt becomes 11.2 pt.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  Start->setFont(big);
  Memo2 = NewMemo(msg::kMemo2Text, "Memo2", page);
  Memo2->setFrameShape(QFrame::NoFrame);
  Memo2->setFocusPolicy(Qt::NoFocus);
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Label10 = NewLabel(msg::kLabel10, "Label10", page);
  MakeBold(Label10);
  // The terms get one blank and the program title after their first line.
  std::string terms = msg::kMemo1Text;
  // The text must hold a line break: with none, find returns npos and insert throws
  // std::out_of_range.
  terms.insert(terms.find('\n'), " " + std::string(kProgramTitle));
  Memo1 = NewMemo(terms, "Memo1", page);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->addWidget(Start);
  // Stretch factors 3 and 2 share the spare height between the memos in that ratio; the two labels
  // keep their natural heights.
  box->addWidget(Memo2, 3);
  box->addWidget(Label10);
  box->addWidget(Memo1, 2);
  return page;
}

QWidget* TForm1::BuildConfigs() {
  QWidget* page = Named(new QWidget, "Configs");
  page->setWindowTitle(FromCp1251(msg::kTabConfigs));
  auto* box = new QVBoxLayout(page);
  Label11 = NewLabel(msg::kLabel11, "Label11", page);
  box->addWidget(Label11);

  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  Label12 = NewLabel(msg::kLabel12, "Label12", page);
  AvalableConfs = Named(new QListWidget(page), "AvalableConfs");
  // Extended selection lets Shift and Ctrl pick several rows, which AddClick adds in one go;
  // DeleteClick does the same for ConfsToTest.
  AvalableConfs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Path = NewPathLabel("Path", page);
  left->addWidget(Label12);
  left->addWidget(AvalableConfs, 1);
  left->addWidget(Path);

  auto* middle = new QVBoxLayout;
  Add = Named(new QPushButton(FromCp1251(msg::kAddCaption), page), "Add");
  Add->setToolTip(FromCp1251(msg::kAddHint));
  // Add and Delete start disabled; AvalableConfsClick enables Add and ConfsToTestClick enables
  // Delete.
  Add->setEnabled(false);
  Delete = Named(new QPushButton(FromCp1251(msg::kDeleteCaption), page), "Delete");
  Delete->setToolTip(FromCp1251(msg::kDeleteHint));
  Delete->setEnabled(false);
  middle->addStretch();
  middle->addWidget(Add);
  middle->addWidget(Delete);
  middle->addStretch();

  auto* right = new QVBoxLayout;
  Label1 = NewLabel(msg::kLabel1, "Label1", page);
  ConfsToTest = Named(new QListWidget(page), "ConfsToTest");
  ConfsToTest->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Path2 = NewPathLabel("Path2", page);
  AddManually = Named(new QPushButton(FromCp1251(msg::kAddManuallyCaption), page), "AddManually");
  AddManually->setToolTip(FromCp1251(msg::kAddManuallyHint));
  right->addWidget(Label1);
  right->addWidget(ConfsToTest, 1);
  right->addWidget(Path2);
  auto* manual = new QHBoxLayout;
  manual->addStretch();
  manual->addWidget(AddManually);
  right->addLayout(manual);

  // The two list columns share the width equally; the button column between them keeps its natural
  // width, and its stretches centre the buttons vertically.
  lists->addLayout(left, 1);
  lists->addLayout(middle);
  lists->addLayout(right, 1);
  box->addLayout(lists, 1);
  return page;
}

QWidget* TForm1::BuildSettingsTab() {
  QWidget* page = Named(new QWidget, "SettingsTab");
  page->setWindowTitle(FromCp1251(msg::kTabSettings));
  auto* box = new QVBoxLayout(page);
  Label2 = NewLabel(msg::kLabel2, "Label2", page);
  box->addWidget(Label2);

  GroupBox1 = Named(new QGroupBox(FromCp1251(msg::kGroupBox1), page), "GroupBox1");
  auto* group = new QVBoxLayout(GroupBox1);
  OptionsList = Named(new QListWidget(GroupBox1), "Options");
  // One checkable row per check option, in index order and checked at start; the row number is the
  // index OptionsClickCheck gets.
  for (int i = 0; i < CheckOptions::kCount; ++i) {
    auto* item = new QListWidgetItem(FromCp1251(CheckOptions::Text(i)), OptionsList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  group->addWidget(OptionsList);
  box->addWidget(GroupBox1, 1);

  auto* symbols_row = new QHBoxLayout;
  Label4 = NewLabel(msg::kLabel4, "Label4", page, false);
  SymbolsFiles = Named(new QComboBox(page), "SymbolsFiles");
  SymbolsFiles->setEditable(false);  // pick only
  // Sized to 16 characters rather than to its longest file name; the row's stretch gives it the
  // rest of the width.
  SymbolsFiles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  SymbolsFiles->setMinimumContentsLength(16);
  symbols_row->addWidget(Label4);
  symbols_row->addWidget(SymbolsFiles, 1);
  box->addLayout(symbols_row);
  Symbols = NewPathLabel("Symbols", page);
  box->addWidget(Symbols);

  PackConf = Named(new QCheckBox(FromCp1251(msg::kPackConf), page), "PackConf");
  box->addWidget(PackConf);
  auto* report_row = new QHBoxLayout;
  SaveReport = Named(new QCheckBox(FromCp1251(msg::kSaveReport), page), "SaveReport");
  Button1 = Named(new QPushButton("...", page), "Button1");
  Button1->setFixedWidth(32);
  // SaveReport starts unchecked, and the folder button and its label start disabled.
  Button1->setEnabled(false);
  ReportPath = NewPathLabel("ReportPath", page);
  ReportPath->setEnabled(false);
  report_row->addWidget(SaveReport);
  report_row->addWidget(Button1);
  report_row->addWidget(ReportPath, 1);
  box->addLayout(report_row);
  return page;
}

QWidget* TForm1::BuildGetReady() {
  QWidget* page = Named(new QWidget, "GetReady");
  page->setWindowTitle(FromCp1251(msg::kTabGetReady));
  auto* box = new QVBoxLayout(page);
  Label3 = NewLabel(msg::kLabel3, "Label3", page);
  box->addWidget(Label3);

  GroupBox2 = Named(new QGroupBox(FromCp1251(msg::kGroupBox2), page), "GroupBox2");
  auto* group = new QVBoxLayout(GroupBox2);
  Label9 = NewLabel(msg::kLabel9, "Label9", GroupBox2);
  ListBox1 = Named(new QListWidget(GroupBox2), "ListBox1");
  // A click toggles one row without clearing the others; with no focus and the window's colour,
  // the list looks like a display rather than a field.
  ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
  ListBox1->setFocusPolicy(Qt::NoFocus);
  QPalette p = ListBox1->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Window));
  ListBox1->setPalette(p);
  ProgressBar2 = Named(new QProgressBar(GroupBox2), "ProgressBar2");
  ProgressBar2->setTextVisible(false);
  ConfBeingTesting = NewPathLabel("ConfBeingTesting", GroupBox2);
  PathToConf = NewPathLabel("PathToConf", GroupBox2);
  Label13 = NewPathLabel("Label13", GroupBox2);
  ProgressBar1 = Named(new QProgressBar(GroupBox2), "ProgressBar1");
  ProgressBar1->setTextVisible(false);
  LErrors = NewPathLabel("LErrors", GroupBox2);
  group->addWidget(Label9);
  group->addWidget(ListBox1, 1);
  group->addWidget(ProgressBar2);
  group->addSpacing(12);
  group->addWidget(ConfBeingTesting);
  group->addWidget(PathToConf);
  group->addWidget(Label13);
  group->addWidget(ProgressBar1);
  group->addWidget(LErrors);
  box->addWidget(GroupBox2, 1);
  box->addStretch();
  // The group starts hidden, leaving only Label3 on the page; the stretch below keeps the group at
  // the top once it shows.
  GroupBox2->hide();
  return page;
}

QWidget* TForm1::BuildResultTab() {
  QWidget* page = Named(new QWidget, "ResultTab");
  page->setWindowTitle(FromCp1251(msg::kTabResult));
  auto* box = new QVBoxLayout(page);
  Label5 = NewLabel(msg::kLabel5, "Label5", page);
  MakeBold(Label5);
  Label5->setAlignment(Qt::AlignHCenter);
  TreeView1 = Named(new QTreeView(page), "TreeView1");
  // The model, a child of TreeView1, shows tree_ and is deleted with the view.
  TreeModel = new ReportTreeModel(tree_, TreeView1);
  TreeView1->setModel(TreeModel);
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setUniformRowHeights(true);  // a report may hold a hundred thousand lines
  TreeView1->setIconSize(QSize(16, 16));
  // Columns fit their contents and the last is not stretched, so a long line gets a horizontal
  // scroll bar instead of being cut.
  TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TreeView1->header()->setStretchLastSection(false);
  box->addWidget(Label5);
  box->addWidget(TreeView1, 1);
  return page;
}

void TForm1::ConnectHandlers() {
  // A failure that escapes a handler is shown in the standard error box; the window goes on with the
  // state the step reached (no exception may leave a Qt slot).
  auto guarded = [this](auto step) {
    // The wrapper takes and drops any signal arguments, so one guard fits clicked(bool),
    // currentRowChanged(int) and activated(int).
    return [this, step](auto&&...) {
      try {
        step();
      } catch (const std::exception& e) {
        services_.dialogs->Error(this, FromCp1251(e.what()));
      }
    };
  };
  connect(Next, &QPushButton::clicked, this, guarded([this] { NextClick(); }));
  connect(Back, &QPushButton::clicked, this, guarded([this] { BackClick(); }));
  connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });

  connect(AvalableConfs, &QListWidget::itemClicked, this, guarded([this] { AvalableConfsClick(); }));
  // A click on another row also changes the current row, so AvalableConfsClick runs twice and sets
  // the same path; syncing_ drops the changes SyncAvailable makes.
  connect(AvalableConfs, &QListWidget::currentRowChanged, this, guarded([this] {
            if (!syncing_) AvalableConfsClick();
          }));
  connect(AvalableConfs, &QListWidget::itemDoubleClicked, this, guarded([this] { AvalableConfsDblClick(); }));
  AvalableConfs->installEventFilter(this);  // the Enter key adds the current item
  connect(Add, &QPushButton::clicked, this, guarded([this] { AddClick(); }));
  connect(ConfsToTest, &QListWidget::itemClicked, this, guarded([this] { ConfsToTestClick(); }));
  connect(ConfsToTest, &QListWidget::currentRowChanged, this, guarded([this] {
            if (!syncing_) ConfsToTestClick();
          }));
  connect(ConfsToTest, &QListWidget::itemDoubleClicked, this, guarded([this] { ConfsToTestDblClick(); }));
  connect(Delete, &QPushButton::clicked, this, guarded([this] { DeleteClick(); }));
  connect(AddManually, &QPushButton::clicked, this, guarded([this] { AddManuallyClick(); }));

  // itemChanged also fires when the program sets check states; syncing_ filters those out so only
  // the user's ticks reach OptionsClickCheck.
  connect(OptionsList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!syncing_) OptionsClickCheck(OptionsList->row(item), item->checkState() == Qt::Checked);
  });
  // activated fires only for the user's pick, not when the program sets the index.
  connect(SymbolsFiles, &QComboBox::activated, this, guarded([this] { SymbolsFilesChange(); }));
  // toggled fires on each change of the check state, whether made by the user or by code.
  connect(SaveReport, &QCheckBox::toggled, this, [this] { SaveReportClick(); });
  connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
}

}  // namespace qw
