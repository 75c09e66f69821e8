#include "core/dialog/Properties.h"

#include "core/dialog/DialogStrings.h"

namespace qx::dlg {

namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A literal text is shown with single quotes; an expression as it stands.
std::string Shown(const std::string& stored, bool expression) {
  return expression ? stored : UnescapeQuotes(stored);
}
std::string Stored(const std::string& shown, bool expression) {
  return expression ? shown : EscapeQuotes(shown);
}

bool NameOk(const std::string& opened, const std::string& edited, bool mayBeEmpty) {
  if (edited == opened) return true;
  if (edited.empty()) return mayBeEmpty;
  return IsIdentifier(edited);
}

}  // namespace

int PropertyTemplateOf(int kind) {
  switch (kind) {
    case kDialogBox:
      return kTemplateDialogBox;
    case kPushButton:
    case kOkButton:
    case kCancelButton:
      return kTemplatePushButton;
    case kOptionButton:
      return kTemplateOptionButton;
    case kTextBox:
      return kTemplateTextBox;
    case kListBox:
    case kStaticComboBox:
    case kDropComboBox:
    case kDropListBox:
      return kTemplateListBox;
    case kPicture:
      return kTemplatePicture;
    default:  // check box, group box, label
      return kTemplateGeneric;
  }
}

std::string EscapeQuotes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

std::string UnescapeQuotes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
  return out;
}

bool IsIdentifier(const std::string& name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (char c : name) {
    if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
  }
  return true;
}

PropertyFields FieldsOf(const DlgControlData& c) {
  PropertyFields f;
  f.caption = Shown(c.caption, c.expression);
  f.name = c.name;
  f.comment = c.comment;
  f.expression = c.expression;
  f.noEcho = c.noEcho;
  f.typeIndex = c.IsPushButton() ? PushIndexOfKind(c.kind) : 0;
  f.source = PictureSourceOf(c.pictureType);
  f.errorIfMissing = (c.pictureType & kPictureErrorIfMissing) != 0;
  f.optionGroup = c.optionGroup;
  if (const auto* box = dynamic_cast<const DlgBoxData*>(&c)) {
    f.buttonGroup = box->buttonGroup;
    f.dialogFunction = box->dialogFunction;
  }
  return f;
}

void ApplyFields(DlgControlData& c, const PropertyFields& f) {
  switch (c.kind) {
    case kTextBox:
      c.name = f.name;
      c.comment = f.comment;
      c.noEcho = f.noEcho;
      return;
    case kPushButton:
    case kOkButton:
    case kCancelButton:
      c.name = f.name;
      c.caption = Stored(f.caption, f.expression);
      c.comment = f.comment;
      c.expression = f.expression;
      c.SetKind(PushKindOfIndex(f.typeIndex));
      return;
    case kPicture: {
      const bool clipboard = f.source == kSourceClipboard;
      c.expression = clipboard ? false : f.expression;
      c.caption = clipboard ? std::string() : Stored(f.caption, c.expression);
      c.name = f.name;
      c.comment = f.comment;
      c.pictureType = PictureTypeOf(f.source, f.errorIfMissing);
      return;
    }
    case kDialogBox:
      c.name = f.name;
      c.caption = Stored(f.caption, f.expression);
      c.comment = f.comment;
      c.expression = f.expression;
      if (auto* box = dynamic_cast<DlgBoxData*>(&c)) {
        box->buttonGroup = f.buttonGroup;
        box->dialogFunction = f.dialogFunction;
      }
      return;
    case kOptionButton:
      c.optionGroup = f.optionGroup;
      break;
    default:
      break;
  }
  // Check box, group box, label, option button, list box family.
  c.caption = Stored(f.caption, f.expression);
  c.name = f.name;
  c.comment = f.comment;
  c.expression = f.expression;
}

NameField CheckNames(const DlgControlData& c, const PropertyFields& opened,
                     const PropertyFields& edited) {
  if (!NameOk(opened.name, edited.name, false)) return NameField::kName;
  if (c.kind == kOptionButton && !NameOk(opened.optionGroup, edited.optionGroup, false))
    return NameField::kOptionGroup;
  if (c.kind == kDialogBox) {
    if (!NameOk(opened.buttonGroup, edited.buttonGroup, false)) return NameField::kButtonGroup;
    if (!NameOk(opened.dialogFunction, edited.dialogFunction, true))
      return NameField::kDialogFunction;
  }
  return NameField::kNone;
}

int PushKindOfIndex(int index) {
  return index >= 0 && index <= 2 ? kPushButton + index : kPushButton;
}

int PushIndexOfKind(int kind) {
  return kind >= kPushButton && kind <= kCancelButton ? kind - kPushButton : 0;
}

PushTypeView PushTypeSwitch(int index, const PropertyFields& opened) {
  PushTypeView v;
  const int kind = PushKindOfIndex(index);
  if (kind == kPushButton) {
    v.caption = opened.caption;
    v.name = opened.name;
    v.expression = opened.expression;
    v.captionEnabled = true;
    return v;
  }
  v.caption = DialogString(ClassOf(kind).captionId);
  v.name = DialogString(ClassOf(kind).nameId);
  v.expression = false;
  v.captionEnabled = false;
  return v;
}

int PictureSourceOf(int pictureType) {
  return (pictureType & kPictureFromClipboard) != 0 ? kSourceClipboard : kSourceFile;
}

int PictureTypeOf(int source, bool errorIfMissing) {
  return (source == kSourceClipboard ? kPictureFromClipboard : kPictureFromFile) +
         (errorIfMissing ? kPictureErrorIfMissing : 0);
}

std::vector<std::string> OptionGroupsOf(const DlgModel& model) {
  std::vector<std::string> groups;
  for (const auto& c : model.controls) {
    if (c->kind != kOptionButton) continue;
    bool have = false;
    for (const std::string& g : groups) have = have || g == c->optionGroup;
    if (!have) groups.push_back(c->optionGroup);
  }
  return groups;
}

std::string HelpKeywordOf(const std::string& pattern, const std::string& title) {
  return FillPlaceholders(pattern, {title.substr(0, 64)});
}

}  // namespace qx::dlg
