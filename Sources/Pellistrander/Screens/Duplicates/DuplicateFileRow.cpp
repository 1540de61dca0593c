/*
 * Builds the row's widgets and layouts once, then lets bind() swap texts, visibility and callbacks
 * as the row is given another file. Clicks travel from the check box and the keep button through
 * small lambdas to whichever callbacks were bound last, while the context menu takes copies of the
 * path and callback when it is made. The kept copy and the other copies show different widgets in
 * the same layout, so heightFor() measures one sample row of each kind through the same bind()
 * path.
 */
#include "Screens/Duplicates/DuplicateFileRow.h"

#include "Components/CheckButton.h"
#include "Components/FileIconView.h"
#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Desktop/FileViewer.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>
#include <PathNames.h>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace Pellistrander {

using CleanCore::DuplicateFile;
namespace DisplayFormat = CleanCore::DisplayFormat;
namespace PathNames = CleanCore::PathNames;

namespace {

// Used for both the holder and the tile inside it, so the tile fills the holder exactly.
constexpr int kMarkerSide = 19;
constexpr int kIconSide = 29;

} // namespace

DuplicateFileRow::DuplicateFileRow(std::shared_ptr<FileViewer> fileViewer, QWidget *parent)
    : QWidget(parent)
    , m_fileViewer(std::move(fileViewer))
{
    setObjectName(QStringLiteral("duplicateFileRow"));
    // The fixed vertical policy holds the row at its size hint, the same value heightFor()
    // reports.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The callback is copied before the call because handling a click may re-bind this row, which
    // would replace m_onToggle while it is still running. An empty callback makes the click do
    // nothing.
    m_check = new CheckButton(SelectionState::off, [this] {
        if (auto toggle = m_onToggle)
            toggle();
    });
    m_check->setObjectName(QStringLiteral("duplicateFileCheck"));

    // A plain holder, so the marker's tooltip shows (the tile itself lets the mouse through).
    m_keepMarker = new QWidget;
    m_keepMarker->setObjectName(QStringLiteral("duplicateKeepMarker"));
    m_keepMarker->setFixedSize(kMarkerSide, kMarkerSide);
    m_keepMarker->setToolTip(QStringLiteral("Этот файл остаётся"));
    // No pointer is kept: the holder is the tile's parent and deletes it.
    new SymbolTile(QSizeF(kMarkerSide, kMarkerSide), -1, Theme::accent(), QStringLiteral("checkmark"), 9,
        Theme::onAccent(), QFont::ExtraBold, m_keepMarker);

    m_icon = new FileIconView(kIconSide);
    m_icon->setObjectName(QStringLiteral("duplicateFileIcon"));

    m_name = new ThemedLabel(QString(), Typography::font(12.5, QFont::Medium), Theme::label());
    m_name->setObjectName(QStringLiteral("duplicateFileName"));
    m_name->setElideMode(Qt::ElideMiddle);
    m_keepTag = new TagView(QStringLiteral("Остаётся"), Theme::accent(), QStringLiteral("checkmark"));
    m_keepTag->setObjectName(QStringLiteral("duplicateKeepTag"));

    const QFont lineFont = Typography::font(10.5);
    m_folder = new ThemedLabel(QString(), lineFont, Theme::secondaryLabel());
    m_folder->setObjectName(QStringLiteral("duplicateFolder"));
    m_folder->setElideMode(Qt::ElideMiddle);
    m_dot = new ThemedLabel(QStringLiteral("·"), lineFont, Theme::secondaryLabel());
    m_dot->setObjectName(QStringLiteral("duplicateDateDot"));
    m_modified = new ThemedLabel(QString(), lineFont, Theme::secondaryLabel());
    m_modified->setObjectName(QStringLiteral("duplicateModified"));
    // The date keeps its full width; the folder gives way.
    m_modified->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_dot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    m_size = new ThemedLabel(QString(), Typography::font(11.5, QFont::Medium), Theme::secondaryLabel());
    m_size->setObjectName(QStringLiteral("duplicateFileSize"));
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Calls a copy for the same reason as the check box: choosing another copy to keep may re-bind
    // the row in the middle of the call.
    m_keepButton = new StyledButton(ButtonStyle::ghost, QStringLiteral("Оставить"), [this] {
        if (auto keep = m_onKeep)
            keep();
    });
    m_keepButton->setObjectName(QStringLiteral("duplicateKeepButton"));
    m_keepButton->setToolTip(
        QStringLiteral("Оставить эту копию, а прежний оригинал отметить для перемещения"));

    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(6);
    nameRow->addWidget(m_name, 0, Qt::AlignVCenter);
    nameRow->addWidget(m_keepTag, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the tag right beside the name instead of at
    // the far edge.
    nameRow->addStretch(1);

    auto *folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->setSpacing(5);
    folderRow->addWidget(m_folder, 0, Qt::AlignVCenter);
    folderRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    folderRow->addWidget(m_modified, 0, Qt::AlignVCenter);
    folderRow->addStretch(1);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addLayout(nameRow);
    texts->addLayout(folderRow);

    auto *trailing = new QVBoxLayout;
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(3);
    trailing->addWidget(m_size, 0, Qt::AlignRight);
    trailing->addWidget(m_keepButton, 0, Qt::AlignRight);

    // The widgets above were created without a parent. Installing this layout on the row makes
    // them its children, those in the nested layouts included, so they are deleted with it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 9, 16, 9);
    row->setSpacing(11);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addWidget(m_keepMarker, 0, Qt::AlignVCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The texts have the only stretch factor in the row, so a wider row gives its extra width to
    // the name and folder, and the size and button stay at the right edge.
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);
    // At least 8 points of free space, with the row's spacing on both sides (Qt adds none before a spacer).
    row->addSpacing(8 + 11);
    row->addLayout(trailing);
    row->setAlignment(trailing, Qt::AlignVCenter);
}

// Must run before the row shows anything useful, and may run any number of times. Both callbacks
// may be empty. They are replaced on every call, even for an unchanged file, since the caller's
// closures may have captured newer state.
void DuplicateFileRow::bind(const DuplicateFile &file, bool isKeep, bool isSelected, bool isBusy,
    std::function<void()> onToggle, std::function<void()> onKeep)
{
    m_onToggle = std::move(onToggle);
    m_onKeep = std::move(onKeep);
    m_isKeep = isKeep;
    m_isSelected = isSelected;
    // Compared before m_file is overwritten; after the assignment the paths would always match and
    // the texts below would never change.
    const bool sameFile = m_file && m_file->path() == file.path();
    m_file = file;

    // Exactly one of the two is visible. A hidden widget takes no room in a Qt layout, so the
    // marker stands where the check box would be.
    m_check->setVisible(!isKeep);
    m_keepMarker->setVisible(isKeep);
    m_check->setState(isSelected ? SelectionState::on : SelectionState::off);
    m_check->setDisabled(isBusy);
    m_check->setToolTip(isSelected ? QStringLiteral("Не перемещать эту копию")
                                   : QStringLiteral("Отметить копию для перемещения в Корзину"));
    m_keepTag->setVisible(isKeep);
    m_keepButton->setVisible(!isKeep);
    m_keepButton->setEnabled(!isBusy);

    // The icon, name and folder are treated as depending on the path alone. Binding "/a" again
    // with a new size skips this block but still updates the date and size below.
    if (!sameFile) {
        const QString name = file.name();
        m_icon->setPath(file.path());
        m_name->setText(name);
        m_check->setAccessibleName(name);
        m_folder->setText(DisplayFormat::abbreviatedPath(PathNames::parentPath(file.path())));
    }
    // A file without a date hides the separator together with the text, so no lone dot follows the
    // folder; the flag also guards the dereference of the optional.
    const bool dated = file.modificationDate().has_value();
    m_dot->setVisible(dated);
    m_modified->setVisible(dated);
    m_modified->setText(
        dated ? QStringLiteral("изменён ") + DisplayFormat::date(*file.modificationDate()) : QString());
    m_size->setText(DisplayFormat::bytes(file.sizeBytes()));
}

// The actions capture the path and callback by value, so a row re-bound while its menu is open
// still acts on the file the menu was opened for. Deleting the menu through the returned pointer
// also detaches it from its parent row.
std::unique_ptr<QMenu> DuplicateFileRow::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("duplicateFileMenu"));
    // A row that was never bound gives an empty path, and the reveal action then does nothing.
    const QString path = m_file ? m_file->path() : QString();
    QAction *reveal = menu->addAction(QStringLiteral("Показать в Finder"));
    reveal->setObjectName(QStringLiteral("revealAction"));
    connect(reveal, &QAction::triggered, this, [fileViewer = m_fileViewer, path] {
        if (fileViewer && !path.isEmpty())
            fileViewer->reveal({ path });
    });
    // The kept copy has nothing to switch to, so its menu offers only the reveal action.
    if (!m_isKeep) {
        QAction *keep = menu->addAction(QStringLiteral("Оставить эту копию"));
        keep->setObjectName(QStringLiteral("keepAction"));
        connect(keep, &QAction::triggered, this, [onKeep = m_onKeep] {
            if (onKeep)
                onKeep();
        });
    }
    return menu;
}

void DuplicateFileRow::contextMenuEvent(QContextMenuEvent *event)
{
    // Before the first bind() there is no file to act on, so no menu opens.
    if (!m_file)
        return;
    // exec() returns only once the menu has closed, so this local owner keeps it alive for as long
    // as it is on screen.
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
}

// The first call builds two temporary widgets, so the application object must already exist. The
// results are then kept for the life of the process and do not follow a later font change.
int DuplicateFileRow::heightFor(bool isKeep)
{
    // Measured once on a row of each kind: the fonts fix the height, the texts never wrap.
    static const int heights[2]
        = { [] {
               DuplicateFileRow row(nullptr);
               // The sample has no date, which does not affect the result: the hidden date label
               // shares its font with the folder label on the same line. Empty callbacks and a
               // null file viewer are fine, as nothing is clicked.
               row.bind(DuplicateFile(QStringLiteral("/a"), 0, std::nullopt), false, false, false, {}, {});
               return row.sizeHint().height();
           }(),
              [] {
                  DuplicateFileRow row(nullptr);
                  row.bind(DuplicateFile(QStringLiteral("/a"), 0, std::nullopt), true, false, false, {}, {});
                  return row.sizeHint().height();
              }() };
    // Index 0 is an ordinary copy with its keep button, index 1 the kept copy with its tag.
    return heights[isKeep ? 1 : 0];
}

} // namespace Pellistrander
