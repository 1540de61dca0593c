#pragma once

#include <QIcon>
#include <QString>

namespace Pellistrander {

// The desktop's icon for a file, chosen by the type its name gives (the icon theme's MIME icons),
// without reading the file, so long lists can ask for every row they bind. Unknown types and
// missing themes give the style's generic file icon. Icons are cached per type. Main thread only.
class FileIcons {
public:
    FileIcons() = delete;

    static QIcon icon(const QString &path);
};

} // namespace Pellistrander
