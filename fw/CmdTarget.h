#pragma once
// Commands and their enabling rules. A command target owns a table that maps
// a command id to what it does and to one enabling rule (enable, check, text);
// the same rule serves menu items when a menu opens, toolbar buttons and
// status-bar panes when the program is idle.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace fw {

// The user-interface element whose state an enabling rule sets.
class CCmdUI {
 public:
  explicit CCmdUI(UINT id) : m_nID(id) {}
  virtual ~CCmdUI() = default;
  virtual void Enable(bool on = true) { m_enabled = on; }
  virtual void SetCheck(int check = 1) { m_check = check; }
  virtual void SetText(const char* text) {
    m_text = text ? text : "";
    m_textSet = true;
  }

  UINT m_nID;
  bool m_enabled = true;
  int m_check = 0;
  bool m_textSet = false;
  std::string m_text;
};

using CommandHandler = std::function<void()>;
using UpdateHandler = std::function<void(CCmdUI&)>;

class CommandMap {
 public:
  // Adds a command; without an enabling rule the command is always enabled.
  void On(UINT id, CommandHandler run, UpdateHandler update = UpdateHandler());
  // Adds only an enabling rule (for panes and items another target runs).
  void OnUpdate(UINT id, UpdateHandler update);
  bool Run(UINT id) const;
  // True when this map knows the id; then `ui` holds the command's state.
  bool Update(CCmdUI& ui) const;

 private:
  struct Entry {
    CommandHandler run;
    UpdateHandler update;
  };
  std::map<UINT, Entry> m_entries;
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // Runs the command when this target owns it. Derived targets that route
  // further (frame → view → document) override this.
  virtual bool OnCmdMsg(UINT id) { return m_commands.Run(id); }
  virtual bool OnUpdateCmdUI(CCmdUI& ui) { return m_commands.Update(ui); }

 protected:
  CommandMap m_commands;
};

}  // namespace fw
