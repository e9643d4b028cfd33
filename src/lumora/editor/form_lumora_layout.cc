// The control tree of FormLumora and FormQueryData. Positions are in points inside the
// parent's client area; a page's client area is its container's size less the tab row.
#include "lumora/editor/form_lumora_layout.h"

#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"
#include "platform/forms/multi_page.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"

namespace lumora::editor {
namespace {

namespace forms = platform::forms;
using forms::ComboStyle;
using forms::Control;

// Passed as the character set of the form's font so the Cyrillic captions and tips render.
constexpr int kCyrillicCharset = 204;

// Every control of both forms is created through here. It is added under `parent` with `name`,
// which form_.Get and form_.Find later use to find it, so renaming a control here means renaming
// it there too. Bounds are in points inside the parent's client area. The new control is returned
// so callers can style it further.
template <class T>
T& Put(Control& parent, const char* name, const char* caption, const char* tip, double left,
       double top, double width, double height) {
  T& control = parent.Add<T>(name);
  control.SetCaption(caption);
  control.SetControlTipText(tip);
  control.SetBounds(left, top, width, height);
  return control;
}

// Labels are 12 points tall and carry no tip.
forms::Label& Caption(Control& parent, const char* name, const char* caption, double left,
                      double top, double width) {
  return Put<forms::Label>(parent, name, caption, "", left, top, width, 12);
}

// Buttons default to 20 points tall; the arrow buttons on the query pages pass a 24-point width
// and, on the sources page, a 24-point height too.
forms::CommandButton& Button(Control& parent, const char* name, const char* caption,
                             const char* tip, double left, double top, double width,
                             double height = 20) {
  return Put<forms::CommandButton>(parent, name, caption, tip, left, top, width, height);
}

// Every combo is 18 points tall with an empty caption. The style decides whether only list items
// can be chosen (DropDownList) or typed text is taken too (DropDownCombo).
forms::ComboBox& Combo(Control& parent, const char* name, const char* tip, ComboStyle style,
                       double left, double top, double width) {
  auto& combo = Put<forms::ComboBox>(parent, name, "", tip, left, top, width, 18);
  combo.SetStyle(style);
  return combo;
}

// The column count fixes how many values each row shows; the two-column lists carry an entry and
// its second value, such as a source and its alias.
forms::ListBox& List(Control& parent, const char* name, const char* tip, int columns, double left,
                     double top, double width, double height) {
  auto& list = Put<forms::ListBox>(parent, name, "", tip, left, top, width, height);
  list.SetColumnCount(columns);
  return list;
}

// A list with a check box per row and free multiple selection.
forms::ListBox& CheckList(Control& parent, const char* name, const char* tip, double left,
                          double top, double width, double height) {
  // Check lists always have one column. MultiSelect::Multi toggles each row on a click without
  // clearing the others, and ListStyle::Option draws the check box per row.
  auto& list = List(parent, name, tip, 1, left, top, width, height);
  list.SetMultiSelect(forms::MultiSelect::Multi);
  list.SetListStyle(forms::ListStyle::Option);
  return list;
}

// The height defaults to one 18-point line; the SQL text and connection-string boxes pass a taller
// height.
forms::TextBox& Text(Control& parent, const char* name, const char* tip, double left, double top,
                     double width, double height = 18) {
  return Put<forms::TextBox>(parent, name, "", tip, left, top, width, height);
}

// Check boxes are 16 points tall.
forms::CheckBox& Check(Control& parent, const char* name, const char* caption, const char* tip,
                       double left, double top, double width) {
  return Put<forms::CheckBox>(parent, name, caption, tip, left, top, width, 16);
}

// The strip sits left of the main page set, which starts at x 136. Its controls span 6 to 132. The
// table buttons are 23 points apart (172, 195, 218), and the output buttons start after a wider
// gap at 244.
void BuildLeftStrip(Control& form) {
  Caption(form, "LabelTables", "Таблицы", 6, 6, 120);
  auto& tables = List(form, "ListBoxTables", "Список Lumora", 1, 6, 18, 126, 150);
  // Extended selection lets several tables be selected at once with shift or control clicks.
  tables.SetMultiSelect(forms::MultiSelect::Extended);
  Button(form, "CommandButtonAddTable", "Добавить таблицу", "", 6, 172, 126);
  Button(form, "CommandButtonDelTable", "Удалить таблицу", "", 6, 195, 126);
  Button(form, "CommandButtonTableCopy", "Скопировать таблицу", "", 6, 218, 126);
  Button(form, "CommandButtonTableRefresh", "Вывести таблицу", "", 6, 244, 126);
  Button(form, "CommandButtonTableRefreshAll", "Вывести все таблицы", "", 6, 267, 126);
}

// Three columns: source choice and its tables at x 6 to 174, the add and remove buttons at 180 to
// 204, and the query's selected sources at 210 to 396.
void BuildSourcesPage(Control& page) {
  Caption(page, "LabelNames", "Источник данных", 6, 6, 168);
  Combo(page, "ComboBoxQuerySource", "", ComboStyle::DropDownList, 6, 18, 168);
  List(page, "ListBoxNames", "Таблицы источника данных", 1, 6, 42, 168, 144);
  Button(page, "CommandButtonNameAdd", "Редактор имен", "", 6, 190, 168);
  Button(page, "CommandButtonSourceAdd", ">", "Добавить таблицу в выборку", 180, 80, 24, 24);
  Button(page, "CommandButtonSourceDelete", "<", "Удалить таблицу из выборки", 180, 110, 24, 24);
  Caption(page, "LabelSource", "Исходная таблица", 210, 6, 186);
  // Two columns per row of the query's sources, with the alias box below it.
  List(page, "ListBoxSources", "Таблицы выборки", 2, 210, 18, 186, 144);
  Caption(page, "LabelSourceName", "Имя", 210, 168, 60);
  Text(page, "TextBoxTableAlias", "", 210, 180, 186);
}

// The join row runs left to right with 2-point gaps. Table1 spans 28 to 104, and Field1 starts at
// 106. The operator spans 184 to 224 and Field2 starts at 226. The second check box ends at 400,
// close to the list's right edge of 396.
void BuildJoinPage(Control& page) {
  // One row per join with seven columns.
  List(page, "ListBoxJoin", "", 7, 6, 6, 390, 108);
  Caption(page, "Label2", "Все", 6, 120, 22);
  Check(page, "CheckBoxJoinTableLeft1", "", "", 6, 134, 18);
  Caption(page, "LabelJoinTable1", "Таблица1", 28, 120, 76);
  Combo(page, "ComboBoxJoinTable1", "", ComboStyle::DropDownList, 28, 134, 76);
  Caption(page, "LabelJoinField1", "Поле1", 106, 120, 76);
  Combo(page, "ComboBoxJoinField1", "", ComboStyle::DropDownList, 106, 134, 76);
  Caption(page, "LabelOperator", "Оператор", 184, 120, 40);
  Combo(page, "ComboBoxJoinOperator", "", ComboStyle::DropDownList, 184, 134, 40);
  Caption(page, "LabelJoinField2", "Поле2", 226, 120, 76);
  Combo(page, "ComboBoxJoinField2", "", ComboStyle::DropDownList, 226, 134, 76);
  Caption(page, "LabelJoinTable2", "Таблица2", 304, 120, 76);
  Combo(page, "ComboBoxJoinTable2", "", ComboStyle::DropDownList, 304, 134, 76);
  Caption(page, "LabelJoinAll", "Все", 382, 120, 22);
  Check(page, "CheckBoxJoinTableLeft2", "", "", 382, 134, 18);
  Button(page, "CommandButtonJoinAdd", "Добавить связь", "", 6, 170, 90);
  Button(page, "CommandButtonJoinDel", "Удалить связь", "", 100, 170, 90);
}

// Available fields on the left, the query's columns on the right, with seven narrow buttons
// between them at x 162. The two text boxes below edit the selected column's expression and name.
void BuildColumnsPage(Control& page) {
  Caption(page, "LabelColumns", "Доступная колонка", 6, 6, 150);
  List(page, "ListBoxFields", "Доступные колонки данных", 1, 6, 18, 150, 150);
  Button(page, "CommandButtonColumnAddField", ">", "Добавить колонку", 162, 18, 24);
  Button(page, "CommandButtonColumnAddFilds", ">>", "Добавить все колонки", 162, 42, 24);
  Button(page, "CommandButtonColumnDelField", "<", "Удалить колонку", 162, 66, 24);
  Button(page, "CommandButtonColumnDelFields", "<<", "Удалить все колонки", 162, 90, 24);
  Button(page, "CommandButtonColumnsUp", "^", "Переместить колонку вперед", 162, 118, 24);
  Button(page, "CommandButtonColumnsDown", "v", "Переместить колонку назад", 162, 142, 24);
  Button(page, "CommandButtonColumnsAdd", "+", "Добавить вычисляемое поле", 162, 170, 24);
  List(page, "ListBoxColumns", "Поля таблицы выборки", 2, 192, 18, 204, 150);
  Caption(page, "LabelFields", "Поле", 6, 174, 40);
  Text(page, "TextBoxColumn", "Выражение поля", 6, 186, 240);
  Caption(page, "LabelFieldName", "Имя", 252, 174, 40);
  Text(page, "TextBoxColumnAlias", "Имя поля", 252, 186, 144);
}

// The conditions list fills the top. The text box below shows one condition, and the row of four
// combos, starting with ComboBoxCriteriaANDOR, spans the same 6 to 396 width.
void BuildCriteriaPage(Control& page) {
  List(page, "ListBoxCriteria", "Условия отбора из таблицы", 1, 6, 6, 390, 120);
  Caption(page, "LabelCriteria", "Отбор", 6, 130, 40);
  Text(page, "TextBoxCriteria", "", 6, 142, 390);
  Combo(page, "ComboBoxCriteriaANDOR", "", ComboStyle::DropDownList, 6, 166, 48);
  Combo(page, "ComboBoxCriteriaField", "", ComboStyle::DropDownList, 58, 166, 120);
  Combo(page, "ComboBoxCriteriaOperator", "", ComboStyle::DropDownList, 182, 166, 54);
  // The value combo alone in this row takes typed text, since a criterion value need not be among
  // the values CommandButtonCriteriaGetValues offers.
  Combo(page, "ComboBoxCriteriaValue", "", ComboStyle::DropDownCombo, 240, 166, 156);
  Button(page, "CommandButtonCriteriaGetValues", "Получить значения", "", 6, 190, 120);
  Button(page, "CommandButtonCriteriaAdd", "Добавить условие", "", 182, 190, 104);
  Button(page, "CommandButtonCriteriaDel", "Удалить условие", "", 292, 190, 104);
}

// One list of available columns feeds two targets: group fields at top 18 and aggregated fields at
// top 112. Each has its own pair of arrow buttons at x 162, and the function combo sits under the
// aggregate list.
void BuildGroupsPage(Control& page) {
  Caption(page, "LabelGrpCols", "Доступная колонка", 6, 6, 150);
  List(page, "ListBoxFieldsForGroup", "Доступные колонки для группировки", 2, 6, 18, 150, 180);
  Button(page, "CommandButtonGroupAdd", ">", "Добавить групповое поле", 162, 40, 24);
  Button(page, "CommandButtonGroupDel", "<", "Удалить групповое поле", 162, 64, 24);
  Caption(page, "Label1", "Групповое поле", 192, 6, 150);
  List(page, "ListBoxGroupFields", "Поля группировки", 2, 192, 18, 204, 78);
  Button(page, "CommandButtonGroupFuncAdd", ">", "Добавить суммируемое групповое поле", 162, 120,
         24);
  Button(page, "CommandButtonGroupFuncDel", "<", "Удалить суммируемое групповое поле", 162, 144,
         24);
  Caption(page, "LabelSumField", "Суммируемое поле", 192, 100, 150);
  List(page, "ListBoxGroupFieldsFunc", "Суммируемые поля группировки", 2, 192, 112, 204, 64);
  Caption(page, "LabelFunc", "Функция", 192, 182, 56);
  Combo(page, "ComboBoxGroupFunc", "Группировочная функция", ComboStyle::DropDownList, 252, 180,
        144);
}

// Sort fields are reordered with the up and down buttons, and each gets its direction from
// ComboBoxSortMode below the list.
void BuildOrdersPage(Control& page) {
  Caption(page, "LabelSortCol", "Доступная колонка", 6, 6, 150);
  List(page, "ListBoxFieldsForSort", "Доступные колонки для сортировки", 2, 6, 18, 150, 180);
  Button(page, "CommandButtonSortAdd", ">", "Добавить сортируемое поле", 162, 40, 24);
  Button(page, "CommandButtonSortDel", "<", "Удалить сортируемое поле", 162, 64, 24);
  Button(page, "CommandButtonSortUp", "^", "Порядок сортировки", 162, 100, 24);
  Button(page, "CommandButtonSortDown", "v", "Порядок сортировки", 162, 124, 24);
  Caption(page, "LabelSortField", "Сортируемое поле", 192, 6, 150);
  List(page, "ListBoxSortFields", "Поля сортировки", 2, 192, 18, 204, 156);
  Combo(page, "ComboBoxSortMode", "Тип сортировки", ComboStyle::DropDownList, 192, 180, 204);
}

// The manual switch sits above a 390 by 182 SQL box. The box is multi-line with both scroll bars
// so long statements stay readable.
void BuildQueryPage(Control& page) {
  Check(page, "CheckBoxManualQuery", "Создать запрос выборки данных вручную",
        "Самостоятельно задать текст запроса", 6, 6, 390);
  auto& query = Text(page, "TextBoxQuery", "Текст запроса", 6, 26, 390, 182);
  query.SetMultiLine(true);
  query.SetScrollBars(forms::ScrollBars::Both);
}

// Frame3 fills the left half. Frame1 (output) and Frame2 (parameters) are stacked in the right
// half: 4 to 88 and 94 to 178. Controls inside a frame are placed relative to that frame, not the
// page.
void BuildOptionPage(Control& page) {
  auto& main = Put<forms::Frame>(page, "Frame3", "Основные", "", 6, 4, 192, 130);
  Check(main, "CheckBoxQueryActive", "Активный",
        "Включить выполнение запроса для формирования таблицы", 6, 6, 180);
  Caption(main, "LabelNameQuery", "Имя запроса", 6, 26, 180);
  Text(main, "TextBoxQueryName", "Имя запроса", 6, 38, 180);
  Check(main, "CheckBoxQueryHeader", "Учитывать заголовки таблиц",
        "Имена полей таблиц создаются из первой строки именованного диаппазона", 6, 62, 180);
  Check(main, "CheckBoxQueryAttach", "Присоединить данные",
        "Данные запроса будут присоединены справа к предыдущим данным запросов", 6, 80, 180);
  Check(main, "CheckBoxQueryHorz", "Горизонтальный вывод",
        "Данные запроса будут выведены по горизонтали", 6, 98, 180);
  auto& output = Put<forms::Frame>(page, "Frame1", "Вывод запроса", "", 204, 4, 192, 84);
  Caption(output, "LabelQueryOutput", "Область вывода запроса", 6, 6, 180);
  Combo(output, "ComboBoxQueryOutput", "Область куда вывести данные запроса",
        ComboStyle::DropDownList, 6, 18, 180);
  Check(output, "CheckBoxQueryClearRange", "Очистить область вывода",
        "Очистить область перед выводом данных", 6, 42, 180);
  auto& parameters = Put<forms::Frame>(page, "Frame2", "Параметры запроса", "", 204, 94, 192, 84);
  Check(parameters, "CheckBoxQueryDistinct", "Только уникальные записи",
        "Выбрать только уникальные записи", 6, 6, 180);
  Caption(parameters, "LabelQueryTopValue", "Только первые записи", 6, 26, 180);
  Text(parameters, "TextBoxQueryTopValue", "Количество записей выборки, если пусто то все", 6, 38,
       60);
}

// The top row holds the query tab strip and three 18-point buttons at x 228, 289 and 354.
// MultiPageConfig takes the rest of the page from top 24.
void BuildQueriesPage(Control& page) {
  auto& strip = Put<forms::TabStrip>(page, "TabStripQueries", "",
                                     "Запросы выборки для формирования таблицы", 3, 3, 222, 18);
  // Tabs drawn as buttons on a single row, so every query's tab stays in this one 222-point strip.
  strip.SetStyle(forms::TabStyle::Buttons);
  strip.SetMultiRow(false);
  Button(page, "CommandButtonQueryClear", "Очистить", "Очистить текущий запрос ", 228, 3, 58, 18);
  Button(page, "CommandButtonQueryCopy", "Скопировать", "Скопировать текущий запрос ", 289, 3, 62,
         18);
  Button(page, "CommandButtonQueryExecute", "Выполнить", "Выполнить текущий запрос ", 354, 3, 54,
         18);
  // These page captions are what MultiPageConfig_Change compares against, so editing one here
  // needs the same edit there.
  auto& config = Put<forms::MultiPage>(page, "MultiPageConfig", "", "", 0, 24, 408, 240);
  BuildSourcesPage(config.AddPage("PageSources", "Источники"));
  BuildJoinPage(config.AddPage("PageJoin", "Связи"));
  BuildColumnsPage(config.AddPage("PageColumns", "Колонки"));
  BuildCriteriaPage(config.AddPage("PageCriteria", "Условия"));
  BuildGroupsPage(config.AddPage("PageGroups", "Группировки"));
  BuildOrdersPage(config.AddPage("PageOrders", "Сортировки"));
  BuildQueryPage(config.AddPage("PageQuery", "Запрос"));
  BuildOptionPage(config.AddPage("PageConfig", "Настройки"));
}

// Frame4 holds the table's name, order and menu settings. Frame5 below it holds the three output
// modes, each with its own controls to the right.
void BuildTableCommonPage(Control& page) {
  auto& common = Put<forms::Frame>(page, "Frame4", "Общие", "", 6, 4, 387, 106);
  Caption(common, "LabelTableName", "Имя таблицы", 6, 6, 180);
  Combo(common, "ComboBoxNewTable", "Имя таблицы", ComboStyle::DropDownCombo, 6, 18, 180);
  Caption(common, "LabelOrder", "Порядок обновления", 192, 6, 120);
  Text(common, "TextBoxOrder", "Порядок вывода таблиц", 192, 18, 60);
  Check(common, "CheckBoxHeader", "Выводить заголовки",
        "Выводить заголовки в сформированной таблице", 6, 42, 180);
  Check(common, "CheckBoxTableInterface", "Добавить в меню",
        "Добавить пункт меню в интерфейсе Excel", 192, 42, 180);
  Caption(common, "Label9", "Строка в меню", 6, 62, 180);
  Text(common, "TextBoxTableCaption", "Строка сообщения в меню", 6, 74, 369);
  auto& output = Put<forms::Frame>(page, "Frame5", "Вывод данных", "", 6, 114, 387, 108);
  Put<forms::OptionButton>(output, "OptionButtonTableModeOutput1", "Вывод в именованную область",
                           "Вывод данных таблицы в именованную область", 6, 6, 180, 16);
  Combo(output, "ComboBoxAddress", "", ComboStyle::DropDownCombo, 192, 4, 183);
  // An empty 1-point-high label drawn as a rule between two output modes; Label6 does the same
  // further down.
  Put<forms::Label>(output, "Label5", "", "", 6, 26, 369, 1);
  Put<forms::OptionButton>(output, "OptionButtonTableModeOutput2", "Вывод интерактивный",
                           "Вывод данных таблицы относительно ячейки ввода", 6, 32, 180, 16);
  Caption(output, "Label3", "Смещение по горизонтали", 192, 32, 132);
  Text(output, "TextBoxTableOutputHShift", "", 330, 30, 45);
  Caption(output, "Label4", "Смещение по вертикали", 192, 52, 132);
  Text(output, "TextBoxTableOutputVShift", "", 330, 50, 45);
  Put<forms::Label>(output, "Label6", "", "", 6, 72, 369, 1);
  Put<forms::OptionButton>(
      output, "OptionButtonTableModeOutput3", "Вывод по именам колонок",
      "Вывод первой записи таблицы по именнованым ячейкам с такими же именами как и полей таблицы",
      6, 78, 369, 16);
}

// The autoformat combo takes typed text as well as listed styles.
void BuildPostProcessPage(Control& page) {
  auto& format = Put<forms::Frame>(page, "Frame6", "Формат", "", 6, 4, 387, 80);
  Check(format, "CheckBoxTableAutoFilter", "Автофильтр", "Установить автофильтр для таблицы", 6, 6,
        180);
  Check(format, "CheckBoxTableBorder", "Разграфка", "Установить разграфку таблицы", 6, 24, 180);
  Caption(format, "LabelTableAutoFormat", "Автоформат", 6, 46, 80);
  Combo(format, "ComboBoxTableStyle", "Номер автоформата таблицы", ComboStyle::DropDownCombo, 90,
        44, 60);
}

// Three check lists side by side, each 204 points tall, for the table's active ranges, menus and
// popups.
void BuildTableRefreshPage(Control& page) {
  Caption(page, "LabelTableActiveRange", "Активные области", 6, 6, 124);
  CheckList(page, "ListBoxTableActiveRanges",
            "Текущая таблица будет обновлена если в выбранных областях поменяется значение в любой "
            "из ячеек",
            6, 18, 124, 204);
  Caption(page, "LabelTableActiveMenu", "Активные меню", 136, 6, 124);
  CheckList(page, "ListBoxTableActiveMenu",
            "В выбранных областях будет создано меню с данными выборки из текущей таблицы. В "
            "таблице должна быть только одна колонка.",
            136, 18, 124, 204);
  Caption(page, "Label10", "Активное меню таблиц", 266, 6, 127);
  CheckList(page, "ListBoxTableActivePopup",
            "В выбранных областях будет создано меню с  выбором текущей таблицы. При ее выборе "
            "таблица будет обновлена.",
            266, 18, 127, 204);
}

// A nested page set fills the table page, split into common, post-processing and refresh pages.
void BuildTableSettingsPage(Control& page) {
  auto& pages = Put<forms::MultiPage>(page, "MultiPageTableParameters", "", "", 3, 3, 405, 255);
  BuildTableCommonPage(pages.AddPage("PageTableCommon", "Общие"));
  BuildPostProcessPage(pages.AddPage("PagePostProcess", "Пост-обработка"));
  BuildTableRefreshPage(pages.AddPage("PageTableRefresh", "Обновление данных"));
}

// The configuration page splits into menu options, the connection list with its editors, and the
// lists of hidden names and sheets.
void BuildConfigSettingsPage(Control& page) {
  auto& pages = Put<forms::MultiPage>(page, "MultiPageConfigSettings", "", "", 3, 3, 405, 255);
  auto& common = pages.AddPage("PageCommon", "Общие");
  auto& menu = Put<forms::Frame>(common, "FrameInterface", "Интерфейс", "", 6, 4, 387, 56);
  Check(menu, "CheckBoxMenuRefreshAll", "Добавить в меню пункт обновить все таблицы", "", 6, 6,
        369);
  Check(menu, "CheckBoxMenuConfig", "Добавить в меню пункт конфигурация", "", 6, 24, 369);

  auto& connections = pages.AddPage("PageConnections", "Источники данных");
  // Two columns: connection name and connection string.
  List(connections, "ListBoxConnections", "Сторонние источники данных", 2, 6, 6, 387, 110);
  Caption(connections, "LabelNameCon", "Имя источника", 6, 120, 180);
  Text(connections, "TextBoxConName", "Имя источника", 6, 132, 180);
  Caption(connections, "LabelStrCon", "Строка соединения", 6, 154, 180);
  // The connection string box is multi-line and 36 points tall, so long strings wrap.
  Text(connections, "TextBoxConStr", "Строка подключения", 6, 166, 387, 36).SetMultiLine(true);
  Button(connections, "CommandButtonConAdd", "Добавить", "", 6, 206, 80);
  Button(connections, "CommandButtonConDel", "Удалить", "", 92, 206, 80);
  Button(connections, "CommandButtonConEdit", "Изменить", "", 178, 206, 80);

  auto& objects = pages.AddPage("PageObjects", "Объекты");
  Caption(objects, "Label7", "Скрытые имена областей", 6, 6, 190);
  CheckList(objects, "ListBoxHideNames", "", 6, 18, 190, 204);
  Caption(objects, "Label8", "Скрытые листы", 202, 6, 191);
  CheckList(objects, "ListBoxHideSheets", "", 202, 18, 191, 204);
}

}  // namespace

// Must run on an empty form before any control is looked up. The form is 557 by 293. The main page
// set starts at x 136, right of the table strip, and ends at 553.
void BuildFormLumoraLayout(forms::UserForm& form) {
  form.SetCaption(kFormLumoraCaption);
  form.SetBounds(0, 0, 557, 293);
  BuildLeftStrip(form);
  auto& main = Put<forms::MultiPage>(form, "MultiPageMain", "", "", 136, 3, 417, 288);
  BuildQueriesPage(main.AddPage("PageQueries", "Запросы"));
  BuildTableSettingsPage(main.AddPage("PageTableSettings", "Таблица"));
  BuildConfigSettingsPage(main.AddPage("PageConfigSettings", "Конфигурация"));
  // Index 1 is the second page added, "Таблица", counting from 0 as RebuildQueryTabs does for the
  // tab strip; the form opens on it.
  main.SetValue(1);
  // Set last, once the whole tree exists.
  form.SetFontTree(forms::Font{"Tahoma", 8.25, kCyrillicCharset});
}

// One list fills the whole 410 by 237 client area; the caption names the 30-row limit of the
// preview.
void BuildFormQueryDataLayout(forms::UserForm& form) {
  form.SetCaption("Результат запроса (первые 30 записей)");
  form.SetBounds(0, 0, 410, 237);
  List(form, "ListBoxQueryData", "", 1, 0, 0, 410, 237);
  form.SetFontTree(forms::Font{"Tahoma", 8.25, kCyrillicCharset});
}

}  // namespace lumora::editor
