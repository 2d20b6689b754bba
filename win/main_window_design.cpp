// The form rendered with Windows' controls: every component of the shared form at its design
// place and size scaled to the window's DPI, with its caption, hint, flags and colours; then the
// fields bound, the tab order and the groups set, the tooltips and the run's progress bar made.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "desktop.h"
#include "dpi.h"
#include "main_window.h"
#include "range_edit.h"

namespace orbcat::win {

using orbcat::form::Component;
using orbcat::form::ComponentKind;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr int kFirstControlId = 100;
constexpr int kFirstItemId = 300;
constexpr int kProgressWidth = 160;      // the run's progress bar, at the right of the status bar
constexpr int kProgressTextWidth = 200;  // the progress in words, left of it

struct ControlClass {
  const wchar_t* class_name;
  DWORD style;
  DWORD ex_style;
};

ControlClass ClassOf(const Component& component) {
  const DWORD border = component.flags.flat_border ? WS_BORDER : 0;
  const DWORD sunken = component.flags.flat_border ? 0 : WS_EX_CLIENTEDGE;
  switch (component.kind) {
    case ComponentKind::kLabel:  // SS_NOTIFY: clicks and tooltips reach a label that has them
      return {L"STATIC", static_cast<DWORD>(SS_LEFT | SS_NOPREFIX | (component.flags.shows_hint ? SS_NOTIFY : 0)), 0};
    case ComponentKind::kMemo:
      return {L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_TABSTOP | border, sunken};
    case ComponentKind::kButton:  // red text needs the button drawn by the window
      return {L"BUTTON", static_cast<DWORD>((component.flags.red_text ? BS_OWNERDRAW : BS_PUSHBUTTON) | WS_TABSTOP), 0};
    case ComponentKind::kBitmapButton: return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ComponentKind::kRadioButton: return {L"BUTTON", BS_AUTORADIOBUTTON, 0};
    case ComponentKind::kCheckBox: return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ComponentKind::kEdit: return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ComponentKind::kRadioGroup:  // an empty panel with a border under its items, which are the window's
      return {L"STATIC", SS_LEFT | border, sunken};  // children beside it (so their clicks reach the window)
    case ComponentKind::kStatusBar: return {STATUSCLASSNAMEW, CCS_BOTTOM, 0};
    case ComponentKind::kManifest: break;
  }
  return {nullptr, 0, 0};
}

std::string ComponentText(const Component& component) {
  if (component.kind == ComponentKind::kRadioGroup) return {};
  if (component.kind != ComponentKind::kMemo) return component.text;
  std::string text;
  for (std::size_t index = 0; index < component.lines.size(); ++index) {
    if (index > 0) text += "\r\n";
    text += component.lines[index];
  }
  return text;
}

// An item of a radio group in design pixels: the columns share the width inside an inset of 8,
// the rows the height, each item as high as a radio button and centred in its row.
orbcat::form::Bounds ItemBounds(const Component& group, int index) {
  constexpr int kInset = 8;
  constexpr int kItemHeight = 17;
  const int count = static_cast<int>(group.lines.size());
  const int columns = group.columns < 1 ? 1 : group.columns;
  const int rows = (count + columns - 1) / columns;
  const int column_width = (group.bounds.width - 2 * kInset) / columns;
  const int row_height = (group.bounds.height - 2) / rows;
  const int column = index / rows;
  const int row = index % rows;
  return {group.bounds.left + kInset + column * column_width,
          group.bounds.top + 1 + row * row_height + (row_height - kItemHeight) / 2, column_width - 4, kItemHeight};
}

// The width a label's caption needs in the window's font.
int CaptionWidth(HWND label) {
  const int length = GetWindowTextLengthW(label);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(label, text.data(), length + 1);
  const HDC dc = GetDC(label);
  const HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), length, &extent);
  SelectObject(dc, old_font);
  ReleaseDC(label, dc);
  return extent.cx;
}

}  // namespace

void TMainForm::CreateComponents(HINSTANCE instance) {
  int id = kFirstControlId;
  for (const Component& component : form_.components) {
    if (HWND control = RenderComponent(component, id++, instance)) placed_.push_back({control, &component});
    if (component.kind == ComponentKind::kRadioGroup) CreateRadioGroupItems(component, instance);
  }
  BindComponents();
  SetDesignTabOrder();
  SetDesignChecks();
  CreateToolTips(instance);
  CreateProgressBar(instance);
  LayoutStatusBar();
  SendMessageW(StatusBar1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Wide(std::string(orbcat::form::kStatusBarText)).c_str()));
}

HWND TMainForm::RenderComponent(const Component& component, int id, HINSTANCE instance) {
  const ControlClass control_class = ClassOf(component);
  if (control_class.class_name == nullptr) return nullptr;  // the manifest is a resource of the program
  const HWND control = CreateWindowExW(control_class.ex_style, control_class.class_name, Wide(ComponentText(component)).c_str(),
                                       kChild | control_class.style, 0, 0, 0, 0, window_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (control == nullptr) throw std::runtime_error("cannot create the control " + component.name);
  if (component.flags.range_keys) SubclassRangeEdit(control, &key_press_);
  return control;
}

void TMainForm::CreateRadioGroupItems(const Component& group, HINSTANCE instance) {
  for (std::size_t index = 0; index < group.lines.size(); ++index) {
    const HWND item = CreateWindowExW(0, L"BUTTON", Wide(group.lines[index]).c_str(), kChild | BS_AUTORADIOBUTTON, 0, 0, 0,
                                      0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstItemId + index)),
                                      instance, nullptr);
    if (item == nullptr) throw std::runtime_error("cannot create an item of " + group.name);
    ftp_items_.push_back(item);
  }
}

void TMainForm::BindComponents() {
  // Each field takes the control of its own name, so the two cannot drift apart.
#define ORBCAT_BIND(field) {&(field), #field}
  const std::pair<HWND*, const char*> bindings[] = {
      ORBCAT_BIND(Label1),     ORBCAT_BIND(Label2),        ORBCAT_BIND(cartella),
      ORBCAT_BIND(Label3),     ORBCAT_BIND(LastSaved_Astorb), ORBCAT_BIND(Astorb_dat_size),
      ORBCAT_BIND(Asteroid_cat_size), ORBCAT_BIND(Label4), ORBCAT_BIND(Label5),
      ORBCAT_BIND(LastSaved_Asteroid), ORBCAT_BIND(Label6), ORBCAT_BIND(Asteroid),
      ORBCAT_BIND(STATUS),     ORBCAT_BIND(Scarica),       ORBCAT_BIND(Memo1),
      ORBCAT_BIND(Tutti),      ORBCAT_BIND(diecimila),     ORBCAT_BIND(StatusBar1),
      ORBCAT_BIND(OnlyFirst),  ORBCAT_BIND(NumeroRigheDa), ORBCAT_BIND(CreateOnly),
      ORBCAT_BIND(DeleteAfterDownload), ORBCAT_BIND(NumeroRigheA), ORBCAT_BIND(FTP_Group),
      ORBCAT_BIND(BitBtn1)};
#undef ORBCAT_BIND
  for (const auto& [field, name] : bindings) {
    *field = ComponentWindow(name);
    if (*field == nullptr) throw std::runtime_error(std::string("the form has no ") + name);
  }
}

// The design's tab positions become the z-order that the dialog navigation follows; a radio
// group takes its place with its items in order. Each control that takes focus starts a group
// (WS_GROUP), except a radio button that follows one of its own set, so that the arrows move
// within a set of radio buttons. The checked button of a set is its tab stop.
void TMainForm::SetDesignTabOrder() {
  std::vector<HWND> order;
  for (const Component* stop : form_.TabOrder()) {
    if (stop->kind == ComponentKind::kRadioGroup) {
      order.insert(order.end(), ftp_items_.begin(), ftp_items_.end());
    } else {
      order.push_back(ComponentWindow(stop->name));
    }
  }
  HWND previous = HWND_TOP;
  bool previous_was_window_radio = false;
  for (HWND control : order) {
    const bool window_radio = control == Tutti || control == diecimila || control == OnlyFirst;
    const bool group_item = control != FtpItem(0) && std::find(ftp_items_.begin(), ftp_items_.end(), control) != ftp_items_.end();
    LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    style = (window_radio && previous_was_window_radio) || group_item ? style & ~WS_GROUP : style | WS_GROUP;
    SetWindowLongPtrW(control, GWL_STYLE, style);
    SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
    previous_was_window_radio = window_radio;
  }
  SetWindowPos(FTP_Group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The design's checked buttons and the radio group's selected item. Only once the radio sets are
// grouped: checking an automatic radio button unchecks the others of its group, and before the
// groups exist (with version 6 of the common controls under Wine, at least) every radio button
// of the window is one group, so the group's item would uncheck "Only first 9999".
void TMainForm::SetDesignChecks() {
  for (const Placed& placed : placed_) {
    if (placed.component->flags.checked) SendMessageW(placed.window, BM_SETCHECK, BST_CHECKED, 0);
    if (placed.component->kind != ComponentKind::kRadioGroup) continue;
    const int selected = placed.component->item_index;
    if (selected >= 0 && selected < static_cast<int>(ftp_items_.size())) {
      SendMessageW(ftp_items_[static_cast<std::size_t>(selected)], BM_SETCHECK, BST_CHECKED, 0);
    }
  }
  UpdateRadioTabStops();
}

void TMainForm::UpdateRadioTabStops() {
  const auto make_checked_the_stop = [](std::initializer_list<HWND> set) {
    for (HWND button : set) {
      const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
      const bool checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
      SetWindowLongPtrW(button, GWL_STYLE, checked ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
  };
  make_checked_the_stop({Tutti, diecimila, OnlyFirst});
  make_checked_the_stop({FtpItem(0), FtpItem(1)});
}

void TMainForm::CreateToolTips(HINSTANCE instance) {
  tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
  if (tooltips_ == nullptr) throw std::runtime_error("cannot create the tooltips");
  for (const Placed& placed : placed_) {
    if (!placed.component->flags.shows_hint) continue;
    const std::wstring hint = Wide(placed.component->hint);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(placed.window);
    tool.lpszText = const_cast<wchar_t*>(hint.c_str());  // copied by the control
    SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// The progress of a run, at the right of the status bar; hidden while no run works.
void TMainForm::CreateProgressBar(HINSTANCE instance) {
  progress_bar_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, StatusBar1, nullptr,
                                  instance, nullptr);
  if (progress_bar_ == nullptr) throw std::runtime_error("cannot create the progress bar");
  SendMessageW(progress_bar_, PBM_SETRANGE32, 0, 1000);
}

void TMainForm::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  const LOGFONTW design_font = DesignFont(dpi);
  const HFONT old_font = font_;
  font_ = CreateFontIndirectW(&design_font);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  for (const Placed& placed : placed_) SendMessageW(placed.window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  for (HWND item : ftp_items_) SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (old_font != nullptr) DeleteObject(old_font);
  for (const Placed& placed : placed_) PlaceComponent(placed);
  const Component& group = form_.Find("FTP_Group");
  for (std::size_t index = 0; index < ftp_items_.size(); ++index) {
    const RECT item = ScaledBounds(ItemBounds(group, static_cast<int>(index)), dpi);
    MoveWindow(ftp_items_[index], item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
  }
  LayoutStatusBar();
}

// A control at its design bounds; a label whose caption needs more room in the font in use
// grows to the right, as a label sized to its caption does.
void TMainForm::PlaceComponent(const Placed& placed) {
  if (placed.window == StatusBar1) return;  // docked: LayoutStatusBar
  RECT bounds = ScaledBounds(placed.component->bounds, dpi_);
  if (placed.component->kind == ComponentKind::kLabel) {
    bounds.right = std::max(bounds.right, bounds.left + CaptionWidth(placed.window));
  }
  MoveWindow(placed.window, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}

void TMainForm::SetLabelCaption(HWND label, const std::string& caption) {
  SetWindowTextW(label, Wide(caption).c_str());
  for (const Placed& placed : placed_) {
    if (placed.window == label) PlaceComponent(placed);
  }
}

// The status bar keeps to the bottom edge, as wide as the window. It has one part with the fixed
// text; during a run two more: the progress in words and the progress bar.
void TMainForm::LayoutStatusBar() {
  if (StatusBar1 == nullptr) return;
  SendMessageW(StatusBar1, WM_SIZE, 0, 0);
  RECT client{};
  GetClientRect(StatusBar1, &client);
  const int bar_left = std::max(0, static_cast<int>(client.right) - Scale(kProgressWidth, dpi_));
  const int text_left = std::max(0, bar_left - Scale(kProgressTextWidth, dpi_));
  const int run_parts[] = {text_left, bar_left, -1};
  const int idle_parts[] = {-1};
  if (progress_shown_) {
    SendMessageW(StatusBar1, SB_SETPARTS, std::size(run_parts), reinterpret_cast<LPARAM>(run_parts));
  } else {
    SendMessageW(StatusBar1, SB_SETPARTS, std::size(idle_parts), reinterpret_cast<LPARAM>(idle_parts));
  }
  RECT bar{};
  SendMessageW(StatusBar1, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&bar));
  MoveWindow(progress_bar_, bar.left + 1, bar.top + 1, bar.right - bar.left - 2, bar.bottom - bar.top - 2, TRUE);
}

}  // namespace orbcat::win
