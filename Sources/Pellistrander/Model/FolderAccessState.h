#pragma once

namespace Pellistrander {

// Access state of one protected personal folder, as the last check found it.
enum class FolderAccessState { unknown, granted, denied, missing };

} // namespace Pellistrander
