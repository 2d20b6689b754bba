/*
 * Builds the main window as a table of components and reads the window's controls back into run
 * options. Small builders stack: Label sets name, bounds and text; Control adds kind and tab
 * position; LinkLabel, Memo and RangeEdit set flags on top. DesignForm appends the components in a
 * fixed creation order through four helpers. TabOrder orders them by tab position instead, and
 * Find looks one up by design name.
 */
#include "main_form.h"

#include <algorithm>
#include <stdexcept>

namespace orbcat::form {
namespace {

// Every component starts here, with no tab stop unless Control sets one.
Component Label(std::string name, Bounds bounds, std::string caption) {
  Component label;
  label.name = std::move(name);
  label.kind = ComponentKind::kLabel;
  label.bounds = bounds;
  label.text = std::move(caption);
  return label;
}

Component Control(std::string name, ComponentKind kind, Bounds bounds, int tab_order, std::string text) {
  Component control = Label(std::move(name), bounds, std::move(text));
  control.kind = kind;
  control.tab_order = tab_order;
  return control;
}

Component LinkLabel(std::string name, Bounds bounds, std::string address) {
  Component link = Label(std::move(name), bounds, std::move(address));
  link.hint = "open link";
  link.flags.shows_hint = true;
  link.flags.opens_link = true;
  return link;
}

// A memo's content lives in lines; its text stays empty.
Component Memo(std::string name, Bounds bounds, int tab_order, std::vector<std::string> lines) {
  Component memo = Control(std::move(name), ComponentKind::kMemo, bounds, tab_order, {});
  memo.lines = std::move(lines);
  memo.flags.read_only = true;
  memo.flags.flat_border = true;
  return memo;
}

Component RangeEdit(std::string name, Bounds bounds, int tab_order, std::string text) {
  Component edit = Control(std::move(name), ComponentKind::kEdit, bounds, tab_order, std::move(text));
  // The edit passes typed keys through FilterRangeKey.
  edit.flags.range_keys = true;
  return edit;
}

void AddLabels(std::vector<Component>& form, const FormAddresses& addresses) {
  // Bounds are left, top, width and height.
  form.push_back(LinkLabel("Label1", {32, 405, 198, 13}, addresses.link1));
  form.push_back(LinkLabel("Label2", {256, 405, 213, 13}, addresses.link2));
  form.push_back(Label("cartella", {32, 371, 34, 13}, "cartella"));
  form.push_back(Label("Label3", {160, 90, 15, 13}, "TO"));
  form.push_back(Label("LastSaved_Astorb", {32, 112, 119, 13}, "Astorb.dat last download "));
  form.push_back(Label("Astorb_dat_size", {64, 128, 6, 13}, "0"));
  form.push_back(Label("Asteroid_cat_size", {400, 128, 6, 13}, "0"));
  form.push_back(Label("Label4", {32, 128, 26, 13}, "Size: "));
  form.push_back(Label("Label5", {312, 128, 83, 13}, "Asteroid.cat size: "));
  form.push_back(Label("LastSaved_Asteroid", {312, 112, 119, 13}, "Asteroid.cat last saved    "));
  form.push_back(Label("Label6", {440, 176, 43, 13}, "STATUS"));
  form.push_back(Label("Asteroid", {392, 152, 38, 13}, "Asteroid"));
}

void AddStatusAndHelp(std::vector<Component>& form, const FormAddresses& addresses) {
  // Tab position 9, after the delete check box at 7 and before the range end edit at 10; no
  // component takes 8.
  Component status = Memo("STATUS", {384, 192, 177, 153}, 9, {"Ready"});
  status.background = Colour{221, 238, 238};  // 15658717 as the design stores it (blue, green, red)
  form.push_back(std::move(status));
  // Tab position 0: the download button takes focus first.
  Component download = Control("Scarica", ComponentKind::kButton, {312, 48, 257, 25}, 0,
                               "Download astorb.dat and create ASTEROID.CAT");
  download.flags.red_text = true;
  download.hint = "Connect to web site selected, download astorb.dat file, and process it";
  download.flags.shows_hint = true;
  form.push_back(std::move(download));
  form.push_back(Memo("Memo1", {32, 152, 345, 209}, 1, HelpLines(addresses)));
}

void AddRunChoices(std::vector<Component>& form, const FormAddresses& addresses) {
  using enum ComponentKind;
  form.push_back(Control("Tutti", kRadioButton, {24, 40, 89, 17}, 2, "All asteroids"));
  Component first9999 = Control("diecimila", kRadioButton, {24, 64, 89, 17}, 3, "Only first 9999");
  // The checked default matches the mode RunOptionsFrom chooses when neither other button is
  // checked.
  first9999.flags.checked = true;
  form.push_back(std::move(first9999));
  // The status bar takes no focus and keeps to the bottom edge.
  Component status_bar = Control("StatusBar1", kStatusBar, {0, 429, 604, 19}, kNoTabStop, std::string(kStatusBarText));
  status_bar.flags.docked_bottom = true;
  form.push_back(std::move(status_bar));
  form.push_back(Control("OnlyFirst", kRadioButton, {24, 88, 57, 17}, 4, "From"));
  form.push_back(RangeEdit("NumeroRigheDa", {88, 88, 57, 21}, 5, "1"));
  form.push_back(Control("CreateOnly", kCheckBox, {312, 77, 151, 17}, 6, "Create Only - no download"));
  form.push_back(Control("DeleteAfterDownload", kCheckBox, {312, 93, 200, 17}, 7, "After dowload delete ASTORB.DAT"));
  // This edit is created after the status bar yet tabbed at 10, which is why TabOrder sorts rather
  // than following creation order.
  form.push_back(RangeEdit("NumeroRigheA", {192, 88, 57, 21}, 10, "500"));
  Component sources = Control("FTP_Group", kRadioGroup, {17, 1, 488, 32}, 11, {});
  // The two items are the publisher, then the mirror; item_index 1 selects the mirror.
  sources.lines = {addresses.publisher_url, "qor mirrored daily"};
  sources.columns = 2;
  sources.item_index = 1;
  sources.flags.flat_border = true;
  form.push_back(std::move(sources));
}

void AddMirrorButtonAndManifest(std::vector<Component>& form) {
  Component check_mirror = Control("BitBtn1", ComponentKind::kBitmapButton, {512, 8, 75, 25}, 12, "Check Mirror");
  check_mirror.hint = "Open a new browser window to check the mirror status";
  check_mirror.flags.shows_hint = true;
  form.push_back(std::move(check_mirror));
  // The manifest has zero bounds and no tab stop.
  form.push_back(Control("XPManifest1", ComponentKind::kManifest, {}, kNoTabStop, {}));
}

}  // namespace

const Component& MainForm::Find(std::string_view name) const {
  // A linear search; with duplicate names, the first one created wins.
  const auto found =
      std::find_if(components.begin(), components.end(), [name](const Component& c) { return c.name == name; });
  if (found == components.end()) throw std::out_of_range("the form has no component " + std::string(name));
  return *found;
}

// The pointers point into components and stay valid only while the vector is unchanged.
std::vector<const Component*> MainForm::TabOrder() const {
  std::vector<const Component*> stops;
  for (const Component& component : components) {
    if (component.tab_order != kNoTabStop) stops.push_back(&component);
  }
  // The stable sort keeps creation order among equal tab positions.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Component* a, const Component* b) { return a->tab_order < b->tab_order; });
  return stops;
}

FormAddresses FormAddressesFrom(const Settings& settings) {
  // The brace order follows FormAddresses: publisher, mirror, then the two links.
  return {settings.publisher_url, settings.mirror_host, settings.link1, settings.link2};
}

MainForm DesignForm(const FormAddresses& addresses) {
  // 12 labels, 3 status and help components, 9 run choices and the last 2 make up the 26
  // components.
  MainForm form;
  AddLabels(form.components, addresses);
  AddStatusAndHelp(form.components, addresses);
  AddRunChoices(form.components, addresses);
  AddMirrorButtonAndManifest(form.components);
  return form;
}

std::vector<std::string> HelpLines(const FormAddresses& addresses) {
  // The addresses go into the third and fifth lines, each with a leading blank, keeping the count
  // at sixteen.
  return {" Program connects to the selected web site ",
          "",
          " " + addresses.publisher_url,
          "       or in mirrored astorb.dat file every night at 00:01",
          " " + addresses.mirror_host + " ",
          "  ",
          " Download the ASTORB.DAT file and convert in ASTEROID.CAT file",
          "",
          " Default convert the first 9999 asteroids ",
          " or ALL or SELECTED as is requested",
          " The conversion does not use external programs",
          "",
          " This program must be saved in the folder",
          " C: \\ SkyMap Pro 11 \\ Data",
          " or the same folder where the asteroid.cat files are present",
          ""};
}

RunOptions RunOptionsFrom(const ControlStates& states) {
  RunOptions options;
  // "All asteroids" wins when both flags are set; neither gives the first 9999.
  options.mode = states.all_checked     ? SelectionMode::kAll
                 : states.range_checked ? SelectionMode::kRange
                                        : SelectionMode::kFirst9999;
  // The range texts pass as typed; they are parsed and checked when the run starts.
  options.range_start_text = states.range_start_text;
  options.range_end_text = states.range_end_text;
  options.source = SourceOfItem(states.source_item);
  options.conversion_only = states.conversion_only;
  options.delete_afterwards = states.delete_afterwards;
  return options;
}

}  // namespace orbcat::form
