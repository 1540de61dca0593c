#pragma once

namespace Pellistrander {

// What a check button shows: an item ticked or not, or a group/list of which only some selectable
// members are ticked (mixed).
enum class SelectionState { off, on, mixed };

} // namespace Pellistrander
