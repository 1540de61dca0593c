#pragma once

namespace Pellistrander {

// What a check button shows for one item or a group: nothing ticked, all ticked, some ticked.
enum class SelectionState { off, on, mixed };

} // namespace Pellistrander
