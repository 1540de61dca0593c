#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace Pellistrander {

class AppModel;

// The sections of the window, in sidebar order. The text value is the identity. Everything else known of
// a section is its row in appSectionRows(); only its screen is chosen by the root view.
enum class AppSection { overview, applications, residue, duplicates, journal };

// The notification of one of the model's published values.
using AppModelSignal = void (AppModel::*)();

// One section as the model, the sidebar and the root view know it.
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

// One row per section, in the order of the enumeration, which is the sidebar's.
const std::vector<AppSectionRow> &appSectionRows();
const AppSectionRow &appSectionRow(AppSection section);

const std::vector<AppSection> &allAppSections();
QString toText(AppSection section);
// The section whose text value equals the text exactly (case-sensitive); none for any other text.
std::optional<AppSection> appSectionFromText(const QString &text);

} // namespace Pellistrander
