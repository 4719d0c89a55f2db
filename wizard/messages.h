// Captions, hints and messages of the window.
//
// Written here in UTF-8 and turned into the program's Windows-1251 texts once, at start-up, like the
// report lines of the other subsystems; the window shows them through FromCp1251 (qt_text.h).
#pragma once

#include <string>

#include "storage/cp1251.h"

namespace qw::msg {

// Window and buttons.
inline const std::string kWelcomeLead = Utf8ToCp1251("Вас приветствует ");
// In a button caption, Qt underlines the character after the ampersand, and Alt with that
// character presses the button.
inline const std::string kExitCaption = Utf8ToCp1251("&Выход");
// The ampersand stands before the first angle bracket, so Back answers to that bracket character.
// Next below answers to its first closing bracket.
inline const std::string kBackCaption = Utf8ToCp1251("&<< Назад");
inline const std::string kNextCaption = Utf8ToCp1251("Далее &>>");
inline const std::string kContactLine = Utf8ToCp1251("Kvellin, 2002. Вопросы и замечания: support@kvellin.example");

// Page tab captions (never shown: the tabs are hidden).
inline const std::string kTabWellcome = Utf8ToCp1251("Приветствие");
inline const std::string kTabConfigs = Utf8ToCp1251("Конфигурации");
inline const std::string kTabSettings = Utf8ToCp1251("Установки");
// These two names are plain ASCII and skip Utf8ToCp1251. ASCII bytes are the same in UTF-8 and
// Windows-1251, so the stored text equals what a conversion would give.
inline const std::string kTabGetReady = "GetReady";
inline const std::string kTabResult = "ResultTab";

// Page 0.
inline const std::string kMemo2Text = Utf8ToCp1251(
    "Файл конфигурации 1С:Предприятия 7.7 (1Cv7.MD) хранится в формате составного документа "
    "(Compound File). Это своего рода файловая система внутри одного файла: данные лежат в потоках, "
    "а папки называются хранилищами.\n\n"
    "Пока конфигурацию редактируют и администрируют, этот файл может повредиться. Обычно это "
    "проявляется так:\n"
    "  - 1С:Предприятие не может открыть конфигурацию;\n"
    "  - не открывается форма какого-либо объекта;\n"
    "  - не удается выполнить тестирование и исправление информационной базы;\n"
    "  - при глобальном поиске по текстам возникают странные ошибки;\n"
    "  - не удается объединить две конфигурации.\n\n"
    "Мастер по шагам запросит несколько параметров. Кнопка \"Назад\" возвращает на любое число "
    "шагов назад, \"Далее\" переходит к следующему шагу, а \"Выход\" в любой момент завершает "
    "программу.\n\n"
    "Программа не изменяет файл конфигурации (кроме его упаковки, если она выбрана), а только "
    "диагностирует его.");
// Stands above the terms in kMemo1Text. kMemo1Text's first line gains a blank and the program
// title at start-up.
inline const std::string kLabel10 =
    Utf8ToCp1251("Внимание, нажав на кнопку \"Далее\", вы соглашаетесь с нижеследующим:");
// The first line gets one blank and the program title appended at start-up.
inline const std::string kMemo1Text = Utf8ToCp1251(
    "Условия использования программы\n"
    "1. Программа распространяется \"как есть\". Автор не несет ответственности за любой ущерб, "
    "прямой или косвенный, возникший в результате ее использования или невозможности ее "
    "использования.\n"
    "2. Программа открывает конфигурации только для чтения. Исключение составляет упаковка "
    "конфигурации, которая выполняется лишь по вашему выбору и лишь тогда, когда в конфигурации не "
    "найдено ни одной ошибки. Перед упаковкой рекомендуется сделать резервную копию.\n"
    "3. Результаты проверки носят диагностический характер. Решение об исправлении конфигурации "
    "принимаете вы.\n"
    "4. Программу можно свободно копировать и передавать другим пользователям без изменений.\n"
    "5. Если вы не согласны с этими условиями, нажмите кнопку \"Выход\".");

// Page 1.
inline const std::string kLabel11 =
    Utf8ToCp1251("Выберите из списка или добавьте вручную те конфигурации, которые необходимо проверить.");
// PageControl1Change calls LoadAvailableConfs each time the configurations page is entered.
inline const std::string kLabel12 = Utf8ToCp1251("Доступные конфигурации из реестра:");
// Next leaves the configurations page only while selection_.ConfsToTest() is not empty; otherwise
// it shows kNoConfigurationChosen and stays.
inline const std::string kLabel1 = Utf8ToCp1251("Конфигурации для проверки:");
// These captions begin with a blank, which stays part of the text. Each hint after a caption is
// the tool-tip text of the same button.
inline const std::string kAddCaption = Utf8ToCp1251(" &Добавить");
inline const std::string kAddHint = Utf8ToCp1251("Добавить из доступных конфигураций в конфигурации для проверки");
inline const std::string kDeleteCaption = Utf8ToCp1251(" &Удалить");
inline const std::string kDeleteHint = Utf8ToCp1251("Удалить из конфигураций для проверки");
inline const std::string kAddManuallyCaption = Utf8ToCp1251(" &Добавить вручную");
inline const std::string kAddManuallyHint = Utf8ToCp1251("Открыть окно выбора конфигурации вручную");
// Title and filter names for adding a configuration by hand. The file patterns are not part of
// these texts.
inline const std::string kSourceFileTitle = Utf8ToCp1251("Поиск конфигурации");
inline const std::string kSourceFileFilter = Utf8ToCp1251("Файлы конфигурации");
inline const std::string kAllFilesFilter = Utf8ToCp1251("Все файлы");

// Page 2.
inline const std::string kLabel2 = Utf8ToCp1251("Выберите необходимые установки для проверки конфигураций:");
// Padded with a blank on each side, as kGroupBox2 is too.
inline const std::string kGroupBox1 = Utf8ToCp1251(" Поиск ошибок ");
// Next stays on the settings page with kNoSymbolsFile while the symbols list has no current item.
inline const std::string kLabel4 = Utf8ToCp1251("Файл допустимых национальных символов:");
inline const std::string kPackConf = Utf8ToCp1251("&Упаковывать конфигурацию, если не будет ошибок");
// Ticking this box enables Button1 and ReportPath. While it is ticked, Next refuses as long as
// ReportPath still shows "?".
inline const std::string kSaveReport = Utf8ToCp1251("&Сохранить отчеты в каталог:");
inline const std::string kDirDialogTitle = Utf8ToCp1251("Выбор папки для сохранения отчетов");

// Page 3.
inline const std::string kLabel3 = Utf8ToCp1251(
    "Все готово для проверки. Нажмите на \"Далее\" чтобы начать процесс и подождите некоторое время "
    "пока будет идти проверка выбранных конфигураций. Нажмите \"Назад\", чтобы изменить параметры "
    "проверки.");
// RunAndReport shows GroupBox2 when a check run starts and hides it when the run ends.
inline const std::string kGroupBox2 = Utf8ToCp1251(" Процесс проверки ");
inline const std::string kLabel9 = Utf8ToCp1251("Конфигурации для проверки");

// Page 4.
inline const std::string kLabel5 = Utf8ToCp1251("Результаты проверки:");

// Refusals of Next and the close question.
inline const std::string kNoConfigurationChosen = Utf8ToCp1251("Не выбрано ни одной конфигурации для проверки!");
// NextClick shows these through Warning, and the page stays where it was.
inline const std::string kNoSymbolsFile = Utf8ToCp1251("Не выбран файл допустимых национальных символов.");
inline const std::string kNoReportFolder = Utf8ToCp1251("Не выбрано имя файла для сохранения отчета.");
// The close question is asked only when no check run is going. During a run, closeEvent ignores
// the request before any question.
inline const std::string kConfirmCaption = Utf8ToCp1251("Подтверждение");
inline const std::string kConfirmClose = Utf8ToCp1251("Завершить программу?");

}  // namespace qw::msg
