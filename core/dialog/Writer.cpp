#include "core/dialog/Writer.h"

namespace qx::dlg {

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// Names are written as bare words. A name read from a quoted string may hold what a
// bare word cannot (blanks, TABs, commas, or a "_", which would continue the line);
// such a name is written as a quoted string instead, which reads back the same.
// Quotes in a name read from a quoted string come in doubled pairs; a name with a
// lone quote came from a bare word and is written bare again.
bool PairedQuotes(const std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '"') continue;
    if (i + 1 < name.size() && name[i + 1] == '"') {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

bool NeedsQuotes(const std::string& name) {
  return name.find_first_of(" \t,_") != std::string::npos && PairedQuotes(name);
}

// "." + name for "ButtonGroup" and "OptionGroup"; the reader drops a leading "."
// from the word, quoted or not.
void AppendGroupName(std::string& out, const std::string& name) {
  if (NeedsQuotes(name)) {
    out += "\".";
    out += name;
    out += '"';
  } else {
    out += '.';
    out += name;
  }
}

void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  out += text;
  out += '"';
}

void AppendNumbers(std::string& out, const DlgControlData& c, const DialogUnits& u) {
  out += std::to_string(u.ToUnitsX(c.rect.x));
  out += ", ";
  out += std::to_string(u.ToUnitsY(c.rect.y));
  out += ", ";
  out += std::to_string(u.ToUnitsX(c.rect.width));
  out += ", ";
  out += std::to_string(u.ToUnitsY(c.rect.height));
}

void AppendCaption(std::string& out, const DlgControlData& c) {
  out += ", ";
  if (c.expression) {
    out += c.caption;
  } else {
    AppendQuoted(out, c.caption);
  }
}

void AppendName(std::string& out, const DlgControlData& c) {
  if (!c.name.empty()) {
    out += ", .";
    out += c.name;
  }
}

void AppendComment(std::string& out, const DlgControlData& c) {
  if (!c.comment.empty()) {
    out += ClassOf(c.kind).commentMarker;
    out += c.comment;
  }
}

std::string DialogBoxDefinition(const DlgControlData& c, const DialogUnits& u) {
  const auto* box = dynamic_cast<const DlgBoxData*>(&c);
  std::string out = "\t";
  out += c.keyword;
  out += ' ';
  // A bare name beginning with a quote would read as a quoted string.
  if (c.name.empty() || NeedsQuotes(c.name) || (c.name[0] == '"' && PairedQuotes(c.name))) {
    AppendQuoted(out, c.name);
  } else {
    out += c.name;
  }
  out += ' ';
  out += std::to_string(u.ToUnitsX(c.rect.width));
  out += ", ";
  out += std::to_string(u.ToUnitsY(c.rect.height));
  out += ' ';
  if (box != nullptr && !box->dialogFunction.empty()) {
    out += ",.";
    out += box->dialogFunction;
  }
  out += "\r\n\t\tCaption ";
  if (c.expression && !c.caption.empty()) {
    out += c.caption;
  } else {
    // An empty expression is written as an empty string: a "Caption" line with
    // nothing after it is ignored when read, which would bring back the default.
    AppendQuoted(out, c.caption);
  }
  return out;
}

bool Writable(const DlgModel& model) {
  return !model.controls.empty() && model.controls.size() <= kMaxWritableEntries;
}

}  // namespace

std::string GetDefinition(const DlgControlData& c, const DialogUnits& u) {
  if (c.kind == kDialogBox) return DialogBoxDefinition(c, u);
  std::string out = c.keyword;
  if (c.kind == kTextBox) {
    out += ' ';
    out += c.noEcho ? "NoEcho" : "";
    out += ' ';
    AppendNumbers(out, c, u);
    out += ", .";
    out += c.name;  // always, even when empty
    AppendComment(out, c);
    return out;
  }
  out += ' ';
  AppendNumbers(out, c, u);
  switch (c.kind) {
    case kPushButton:
    case kOptionButton:
    case kCheckBox:
    case kText:
    case kGroupBox:
      AppendCaption(out, c);
      break;
    case kListBox:
    case kStaticComboBox:
    case kDropComboBox:
    case kDropListBox:
      out += ", ";
      if (c.expression) {
        out.append(c.caption, 0, c.caption.find_first_of("\r\n"));
      } else {
        out += '"';
        for (char ch : c.caption) {
          if (ch == '\n') {
            out += "\\t";
          } else if (ch != '\r') {
            out += ch;
          }
        }
        out += '"';
      }
      break;
    case kPicture:
      out += ", ";
      if (c.expression) {
        out += c.caption;
      } else {
        out += '"';
        for (char ch : c.caption) {
          out += ch;
          if (ch == '\\') out += '\\';
        }
        out += '"';
      }
      out += ", ";
      out += std::to_string(c.pictureType);
      break;
    default:  // OK and Cancel: no caption
      break;
  }
  AppendName(out, c);
  AppendComment(out, c);
  return out;
}

std::optional<std::string> WriteWholeDialog(const DlgModel& model, const DialogUnits& u) {
  if (!Writable(model)) return std::nullopt;
  const DlgBoxData* box = model.dialogBox();
  if (box == nullptr) return std::nullopt;
  std::string out = GetDefinition(*box, u);
  out += "\r\n\t\t'$CStrings Save\r\n";
  const size_t n = model.controls.size();
  std::vector<bool> written(n, false);
  bool buttonGroupWritten = false;
  for (size_t i = 1; i < n; ++i) {
    if (written[i]) continue;
    const DlgControlData& c = *model.controls[i];
    written[i] = true;
    if (c.kind == kOptionButton) {
      out += "\t\tOptionGroup ";
      AppendGroupName(out, c.optionGroup);
      out += "\r\n\t\t\t";
      out += GetDefinition(c, u);
      out += "\r\n";
      for (size_t j = i + 1; j < n; ++j) {
        const DlgControlData& o = *model.controls[j];
        if (!written[j] && o.kind == kOptionButton && EqualNoCase(o.optionGroup, c.optionGroup)) {
          written[j] = true;
          out += "\t\t\t";
          out += GetDefinition(o, u);
          out += "\r\n";
        }
      }
      continue;
    }
    if (c.IsPushButton() && !buttonGroupWritten) {
      buttonGroupWritten = true;
      out += "\t\tButtonGroup ";
      AppendGroupName(out, box->buttonGroup);
      out += "\r\n";
    }
    out += "\t\t";
    out += GetDefinition(c, u);
    out += "\r\n";
  }
  out += "\t\t'$CStrings Restore\r\n\tEnd Dialog\r\n";
  return out;
}

std::optional<std::string> WriteSelectedControls(const DlgModel& model, const DialogUnits& u) {
  if (!Writable(model) || model.selection.empty()) return std::nullopt;
  std::string out;
  bool any = false;
  for (size_t i = 1; i < model.controls.size(); ++i) {
    const DlgControlData* c = model.controls[i].get();
    if (!model.IsSelected(c)) continue;
    out += GetDefinition(*c, u);
    out += "\r\n";
    any = true;
  }
  if (!any) return std::nullopt;
  return out;
}

std::optional<std::string> WriteDialogText(const DlgModel& model, const DialogUnits& u) {
  if (model.selection.empty()) return std::nullopt;
  if (model.selection.front() == model.dialogBox()) return WriteWholeDialog(model, u);
  return WriteSelectedControls(model, u);
}

}  // namespace qx::dlg
