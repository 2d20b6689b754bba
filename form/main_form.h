// The main window as data: every component with its kind, place, size, tab position, caption or
// text, hint and flags, the window's caption and size, and the help text. Each platform's window
// renders this table and wires its events; nothing here draws. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_options.h"
#include "settings.h"

namespace orbcat::form {

enum class ComponentKind {
  kLabel,
  kMemo,
  kButton,
  kBitmapButton,  // a button that may carry a picture (none is set)
  kRadioButton,
  kRadioGroup,
  kCheckBox,
  kEdit,
  kStatusBar,
  kManifest,  // not drawn: the executable carries the themed-controls manifest
};

// Left, top, width and height in pixels at 96 DPI, in the window's client area.
struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct ComponentFlags {
  bool read_only = false;
  bool checked = false;
  bool red_text = false;       // red while enabled; the platform's disabled look while disabled
  bool flat_border = false;    // a one-line border instead of a sunken one
  bool shows_hint = false;     // the hint appears as a tooltip
  bool opens_link = false;     // a label that opens its address when clicked
  bool range_keys = false;     // an edit that takes only the keys of FilterRangeKey; entering it picks "From"
  bool docked_bottom = false;  // keeps to the bottom edge, as wide as the window
};

inline constexpr int kNoTabStop = -1;

struct Component {
  std::string name;  // the design name, which the window's field carries too
  ComponentKind kind = ComponentKind::kLabel;
  Bounds bounds;
  int tab_order = kNoTabStop;
  std::string text;                // caption, edit text or status-bar text
  std::vector<std::string> lines;  // a memo's lines, or a radio group's items in order
  std::string hint;
  ComponentFlags flags;
  std::optional<Colour> background;
  int columns = 1;        // a radio group's columns
  int item_index = -1;    // a radio group's selected item
};

// The addresses the form shows: in the link labels, the radio group and the help text.
struct FormAddresses {
  std::string publisher_url;
  std::string mirror_host;
  std::string link1;
  std::string link2;
};

inline constexpr std::string_view kWindowClassName = "TMainForm";
inline constexpr std::string_view kWindowCaption = "Ver. 3.5  -  06/30/2022";
inline constexpr int kClientWidth = 604;
inline constexpr int kClientHeight = 448;
inline constexpr int kOuterWidth = 620;  // with the ordinary sizeable frame of the design
inline constexpr int kOuterHeight = 487;
inline constexpr std::string_view kFontFamily = "MS Sans Serif";
inline constexpr int kFontPixelHeight = 11;  // 8 points at 96 DPI
inline constexpr std::string_view kStatusBarText = "Asteroid data for Skymap Pro";
inline constexpr std::string_view kWorkingFolderPrefix = "Working folder: ";  // the folder follows
inline constexpr std::size_t kHelpLineCount = 16;

struct MainForm {
  std::vector<Component> components;  // in the order in which they are created

  // The component of that design name; throws std::out_of_range for a name the form lacks.
  [[nodiscard]] const Component& Find(std::string_view name) const;
  // The components that take focus, in tab order.
  [[nodiscard]] std::vector<const Component*> TabOrder() const;
};

FormAddresses FormAddressesFrom(const Settings& settings);

// The form with its 26 components and design values.
MainForm DesignForm(const FormAddresses& addresses);

// The sixteen lines of the help memo.
std::vector<std::string> HelpLines(const FormAddresses& addresses);

// What the run's controls hold when the button is pressed, as each window reads them from its
// toolkit. Neither "All asteroids" nor "From" checked means the first 9999.
struct ControlStates {
  bool all_checked = false;        // Tutti
  bool range_checked = false;      // OnlyFirst
  std::string range_start_text;    // NumeroRigheDa
  std::string range_end_text;      // NumeroRigheA
  int source_item = -1;            // FTP_Group's selected item; -1 for none
  bool conversion_only = false;    // CreateOnly
  bool delete_afterwards = false;  // DeleteAfterDownload
};

// The run options the controls stand for.
RunOptions RunOptionsFrom(const ControlStates& states);

// The key rule of the range edits: backspace (8), "." and the digits "0" to "9" pass unchanged;
// any other character, control characters included, becomes the null character, which the edit
// then ignores.
inline constexpr char32_t kBackspace = 8;
constexpr char32_t FilterRangeKey(char32_t typed) {
  const bool passes = typed == kBackspace || typed == U'.' || (typed >= U'0' && typed <= U'9');
  return passes ? typed : U'\0';
}

}  // namespace orbcat::form
