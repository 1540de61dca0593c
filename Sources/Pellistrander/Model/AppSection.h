#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace Pellistrander {

class AppModel;

// The sections of the window. The text value is the identity. Everything known of a section but its screen
// is its row in appSectionRows(); the root view makes the screen. A new section is a value here, its row,
// and its case in RootView::makeScreen, which the compiler warns of when it is missing.
enum class AppSection { overview, applications, residue, duplicates, journal };

// The notification of one of the model's published values.
using AppModelSignal = void (AppModel::*)();

// One section as the model and the sidebar know it.
struct AppSectionRow {
    AppSection section;
    QString text;
    QString title;
    QString symbol;
    // The sidebar's counter in plain decimal digits, or none for no counter; null for a section that
    // never has one.
    std::optional<QString> (*counter)(const AppModel &model) = nullptr;
    // The published values the counter is counted from.
    std::vector<AppModelSignal> counterSignals;
};

// One row per section, in the sidebar's order, which is the order of the enumeration.
const std::vector<AppSectionRow> &appSectionRows();
const AppSectionRow &appSectionRow(AppSection section);

const std::vector<AppSection> &allAppSections();
QString toText(AppSection section);
// The section whose text value equals the text exactly (case-sensitive); none for any other text.
std::optional<AppSection> appSectionFromText(const QString &text);

} // namespace Pellistrander
