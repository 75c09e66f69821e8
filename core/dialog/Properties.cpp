/*
 * Connects dialog elements to their property dialogs. FieldsOf fills the fields a dialog shows,
 * ApplyFields writes them back on OK, and CheckNames validates the identifier fields.
 * CheckReadsBack builds a scratch dialog around a copy of the element. It writes that dialog with
 * WriteWholeDialog, reads each written line back with ReadDialogText, and compares the result
 * field by field. The remaining helpers map push button type indexes and picture sources to kinds
 * and type bits, list option groups, and build the help keyword.
 */
#include "core/dialog/Properties.h"

#include <optional>

#include "core/dialog/DialogStrings.h"
#include "core/dialog/Reader.h"
#include "core/dialog/Writer.h"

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
  // Stored literal text keeps each quote doubled; the field shows it single, so stored a""b shows
  // a"b, and Stored turns it back. Expressions pass through unchanged both ways.
  return expression ? stored : UnescapeQuotes(stored);
}
std::string Stored(const std::string& shown, bool expression) {
  return expression ? shown : EscapeQuotes(shown);
}

bool NameOk(const std::string& opened, const std::string& edited, bool mayBeEmpty) {
  // An unchanged value is accepted even when it is no identifier, so names read from quoted text
  // can be kept. An empty edit passes only where mayBeEmpty allows it.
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
  if (name.empty() || name.size() > kMaxIdentifier || !(IsLetter(name[0]) || name[0] == '_'))
    return false;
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
  // Only the push button family has a type index; every other kind shows 0.
  f.typeIndex = c.IsPushButton() ? PushIndexOfKind(c.kind) : 0;
  f.source = PictureSourceOf(c.pictureType);
  f.errorIfMissing = (c.pictureType & kPictureErrorIfMissing) != 0;
  f.optionGroup = c.optionGroup;
  // Button group and dialog function live only on DlgBoxData; for any other element these fields
  // keep their empty defaults.
  if (const auto* box = dynamic_cast<const DlgBoxData*>(&c)) {
    f.buttonGroup = box->buttonGroup;
    f.dialogFunction = box->dialogFunction;
  }
  return f;
}

void ApplyFields(DlgControlData& c, const PropertyFields& f) {
  // Each kind takes only the fields its dialog has. Cases that return skip the shared assignments
  // at the end; option button and the default case fall through to them.
  switch (c.kind) {
    case kTextBox:
      c.name = f.name;
      c.comment = f.comment;
      // A text box has no caption in its definition, so caption and expression are left as they
      // were.
      c.noEcho = f.noEcho;
      return;
    case kPushButton:
    case kOkButton:
    case kCancelButton:
      c.name = f.name;
      c.caption = Stored(f.caption, f.expression);
      c.comment = f.comment;
      c.expression = f.expression;
      // The kind is set from the type index (0, 1, 2 become kPushButton plus that index), after
      // caption and name are stored.
      c.SetKind(PushKindOfIndex(f.typeIndex));
      return;
    case kPicture: {
      const bool clipboard = f.source == kSourceClipboard;
      // A clipboard picture has no file name, so its caption is emptied and its expression flag
      // cleared, whatever the dialog held.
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
      // Only option buttons take the option group; the break then reaches the shared caption,
      // name, comment and expression assignments.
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
  // The checks run in a fixed order, so when several fields are bad the name is reported first,
  // then option group, button group and dialog function.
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

namespace {

// A plain copy of an element's data with `fields` applied as OK applies them, at a
// rectangle that every class can read back.
std::unique_ptr<DlgControlData> AppliedCopy(const DlgControlData& element,
                                            const PropertyFields& fields,
                                            const DialogUnits& units) {
  // A new element of the same kind gets the full DlgBoxData part when both are dialog boxes, so
  // button group and dialog function are kept. Other kinds get only the base data.
  std::unique_ptr<DlgControlData> copy = MakeControlData(element.kind);
  const auto* box = dynamic_cast<const DlgBoxData*>(&element);
  auto* boxCopy = dynamic_cast<DlgBoxData*>(copy.get());
  if (box && boxCopy)
    *boxCopy = *box;
  else
    *copy = element;
  ApplyFields(*copy, fields);
  // The rectangle is replaced with a fixed 60 by 40 in dialog units, so the element's own position
  // and size never affect the check.
  copy->rect = PixelRect{0, 0, units.ToPixelsX(60), units.ToPixelsY(40)};
  return copy;
}

// The lines Copy writes for a dialog box holding the element: with an option
// button its "OptionGroup" statement, with the dialog box an OK button so that its
// "ButtonGroup" statement is written too.
std::vector<std::string> RoundTripLines(const DlgControlData& c, const DialogUnits& units) {
  DlgModel model;
  std::unique_ptr<DlgControlData> copy = MakeControlData(c.kind);
  if (auto* box = dynamic_cast<DlgBoxData*>(copy.get())) {
    *box = dynamic_cast<const DlgBoxData&>(c);
    model.controls.push_back(std::move(copy));
    std::unique_ptr<DlgControlData> ok = MakeControlData(kOkButton);
    InitControlDefaults(*ok, kOkButton, 1, "");
    ok->rect = PixelRect{0, 0, units.ToPixelsX(45), units.ToPixelsY(14)};
    model.controls.push_back(std::move(ok));
  } else {
    // Any other element is written as the second control inside a default 200 by 100 dialog box.
    std::unique_ptr<DlgControlData> holder = MakeControlData(kDialogBox);
    InitControlDefaults(*holder, kDialogBox, 0, "");
    holder->rect = PixelRect{0, 0, units.ToPixelsX(200), units.ToPixelsY(100)};
    model.controls.push_back(std::move(holder));
    *copy = c;
    model.controls.push_back(std::move(copy));
  }
  model.SelectDialogBox();
  std::optional<std::string> text = WriteWholeDialog(model, units);
  std::vector<std::string> lines;
  // Without text the list is empty; Mismatches then reads no dialog box and reports every field.
  if (!text) return lines;
  size_t start = 0;
  // Each line keeps its CR LF. Text after the last CR LF is not taken, so each line holds one
  // complete statement.
  for (size_t end; (end = text->find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text->substr(start, end + 2 - start));
  return lines;
}

bool SameFields(const PropertyFields& a, const PropertyFields& b) {
  return a.caption == b.caption && a.name == b.name && a.comment == b.comment &&
         a.expression == b.expression && a.noEcho == b.noEcho && a.typeIndex == b.typeIndex &&
         a.source == b.source && a.errorIfMissing == b.errorIfMissing &&
         a.optionGroup == b.optionGroup && a.buttonGroup == b.buttonGroup &&
         a.dialogFunction == b.dialogFunction;
}

// Which fields of `c` do not come back from its text, one bit per PropertyField.
// Each line is read on its own, so that a continuation "_" in one of them spoils
// only its own fields (in a block it would also take the next line along).
unsigned Mismatches(const DlgControlData& c, const DialogUnits& units) {
  // The bit of a field is 1 shifted by its enumerator value: kCaption (1) gives 2, kOther (7)
  // gives 128. 0xFFFF covers all of them.
  auto bit = [](PropertyField f) { return 1u << static_cast<unsigned>(f); };
  const unsigned all = 0xFFFFu;
  DlgModel model;
  DialogReadHost quiet;  // answers No to every question; no windows
  bool boxRead = false;
  int errors = 0;
  for (const std::string& line : RoundTripLines(c, units)) {
    ReadResult r = ReadDialogText(line, model, units, quiet);
    boxRead = boxRead || r.dialogBoxRead;
    errors += r.errorsReported;
  }
  const size_t controlsExpected = 2;  // the dialog box and one control
  const DlgControlData* back = nullptr;
  // The read is used only with a dialog box read, no errors and exactly two controls. A dialog box
  // is compared with index 0; any other element is compared with index 1, after its holder.
  if (boxRead && errors == 0 && model.controls.size() == controlsExpected)
    back = model.controls[c.kind == kDialogBox ? 0 : 1].get();
  // Nothing usable, or a different kind, sets every bit, so every field counts as not reading
  // back.
  if (!back || back->kind != c.kind) return all;
  unsigned m = 0;
  // A text box's definition has no caption item, so its caption and expression are not compared.
  if (c.kind != kTextBox && (back->caption != c.caption || back->expression != c.expression))
    m |= bit(PropertyField::kCaption);
  if (back->name != c.name) m |= bit(PropertyField::kName);
  // The dialog box's comment is not written, so it never reads back.
  if (c.kind != kDialogBox && back->comment != c.comment) m |= bit(PropertyField::kComment);
  if (c.kind == kOptionButton && back->optionGroup != c.optionGroup)
    m |= bit(PropertyField::kOptionGroup);
  // The no-echo flag and the picture type share the kOther bit, as do the push button type fields
  // in the step order below.
  if (back->noEcho != c.noEcho || back->pictureType != c.pictureType)
    m |= bit(PropertyField::kOther);
  const auto* box = dynamic_cast<const DlgBoxData*>(&c);
  const auto* boxBack = dynamic_cast<const DlgBoxData*>(back);
  if (box && boxBack) {
    if (boxBack->buttonGroup != box->buttonGroup) m |= bit(PropertyField::kButtonGroup);
    if (boxBack->dialogFunction != box->dialogFunction) m |= bit(PropertyField::kDialogFunction);
  }
  return m;
}

}  // namespace

PropertyField CheckReadsBack(const DlgControlData& element, const PropertyFields& opened,
                             const PropertyFields& edited, const DialogUnits& units) {
  // The edits are taken one field at a time, so that a text that falls apart as a
  // whole (an "_" joining the next statement) is blamed on the field that did it.
  const unsigned before = Mismatches(*AppliedCopy(element, opened, units), units);
  unsigned changed = 0;  // fields edited so far: what they hold must read back
  PropertyFields step = opened;
  // Fields are taken from the edit in this fixed order; the first step whose text fails to read
  // back is the field returned.
  const struct {
    PropertyField field;
    void (*take)(PropertyFields& to, const PropertyFields& from);
  } order[] = {
      {PropertyField::kCaption,
       [](PropertyFields& t, const PropertyFields& f) {
         t.caption = f.caption;
         t.expression = f.expression;
       }},
      {PropertyField::kName, [](PropertyFields& t, const PropertyFields& f) { t.name = f.name; }},
      {PropertyField::kComment,
       [](PropertyFields& t, const PropertyFields& f) { t.comment = f.comment; }},
      {PropertyField::kOptionGroup,
       [](PropertyFields& t, const PropertyFields& f) { t.optionGroup = f.optionGroup; }},
      {PropertyField::kButtonGroup,
       [](PropertyFields& t, const PropertyFields& f) { t.buttonGroup = f.buttonGroup; }},
      {PropertyField::kDialogFunction,
       [](PropertyFields& t, const PropertyFields& f) { t.dialogFunction = f.dialogFunction; }},
      {PropertyField::kOther,
       [](PropertyFields& t, const PropertyFields& f) {
         t.noEcho = f.noEcho;
         t.typeIndex = f.typeIndex;
         t.source = f.source;
         t.errorIfMissing = f.errorIfMissing;
       }},
  };
  for (const auto& o : order) {
    PropertyFields previous = step;
    o.take(step, edited);
    const unsigned bit = 1u << static_cast<unsigned>(o.field);
    // A step counts as an edit only if it really changed a value, so retyping the same text keeps
    // that field tolerated.
    if (!SameFields(previous, step)) changed |= bit;
    const unsigned now = Mismatches(*AppliedCopy(element, step, units), units);
    // Tolerated: fields that did not read back as the dialog opened and were not edited.
    if ((now & ~(before & ~changed)) != 0) return o.field;
  }
  return PropertyField::kNone;
}

int PushKindOfIndex(int index) {
  // Indexes 0, 1, 2 give kPushButton plus the index; any other index falls back to kPushButton.
  return index >= 0 && index <= 2 ? kPushButton + index : kPushButton;
}

int PushIndexOfKind(int kind) {
  // Relies on push, OK and cancel kinds being consecutive from kPushButton; any other kind gives
  // index 0.
  return kind >= kPushButton && kind <= kCancelButton ? kind - kPushButton : 0;
}

PushTypeView PushTypeSwitch(int index, const PropertyFields& opened) {
  PushTypeView v;
  const int kind = PushKindOfIndex(index);
  // Switching back to Standard restores what the dialog opened with. OK and Cancel show their
  // class strings with the caption disabled.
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
  // A type with the clipboard bit set shows the clipboard source, whatever its other bits; every
  // other type shows file.
  return (pictureType & kPictureFromClipboard) != 0 ? kSourceClipboard : kSourceFile;
}

int PictureTypeOf(int source, bool errorIfMissing) {
  // The source bit and the optional error bit are added, so a file source with the error check
  // gives kPictureFromFile + kPictureErrorIfMissing.
  return (source == kSourceClipboard ? kPictureFromClipboard : kPictureFromFile) +
         (errorIfMissing ? kPictureErrorIfMissing : 0);
}

std::vector<std::string> OptionGroupsOf(const DlgModel& model) {
  std::vector<std::string> groups;
  for (const auto& c : model.controls) {
    if (c->kind != kOptionButton) continue;
    bool have = false;
    // Exact, case-sensitive comparison against the groups found so far keeps first-seen order with
    // no duplicates.
    for (const std::string& g : groups) have = have || g == c->optionGroup;
    if (!have) groups.push_back(c->optionGroup);
  }
  return groups;
}

std::string HelpKeywordOf(const std::string& pattern, const std::string& title) {
  // substr keeps the first 64 characters of a longer title, and a shorter title whole.
  return FillPlaceholders(pattern, {title.substr(0, 64)});
}

}  // namespace qx::dlg
