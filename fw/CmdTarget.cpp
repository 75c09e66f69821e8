/*
 * Keeps, per command id, an action and an enabling rule. Run carries out a command when the id is
 * known and its rule allows it. Update fills an element's state from the rule for menus and bars.
 */
#include "fw/CmdTarget.h"

#include <utility>

namespace fw {

void CommandMap::On(UINT id, CommandHandler run, UpdateHandler update) {
  Entry& e = m_entries[id];
  e.run = std::move(run);
  // An empty rule keeps the one already registered, so OnUpdate and On can be called in either
  // order.
  if (update) e.update = std::move(update);
}

void CommandMap::OnUpdate(UINT id, UpdateHandler update) {
  m_entries[id].update = std::move(update);
}

bool CommandMap::Run(UINT id) const {
  auto it = m_entries.find(id);
  if (it == m_entries.end() || !it->second.run) return false;
  // A command whose rule disables it does nothing, even when its accelerator is pressed.
  if (it->second.update) {
    CCmdUI state(id);
    it->second.update(state);
    // It still returns true so the caller treats the command as handled and does not pass it to
    // another target.
    if (!state.m_enabled) return true;
  }
  it->second.run();
  return true;
}

bool CommandMap::Update(CCmdUI& ui) const {
  auto it = m_entries.find(ui.m_nID);
  if (it == m_entries.end()) return false;
  // Goes through the virtual Enable, so a derived element starts out enabled before the rule runs.
  // A rule that never calls Enable leaves the element enabled.
  ui.Enable(true);
  if (it->second.update) it->second.update(ui);
  return true;
}

}  // namespace fw
