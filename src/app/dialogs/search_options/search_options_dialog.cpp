/*
 * Fills the drive list once, loads the stored choice into the controls and afterwards treats the
 * controls as the current state. Options() reads them back, and accept() stores its kind and drive
 * before closing. Both radio buttons and SelectFolder go through ShowSearchType, which keeps the
 * buttons and the enabled controls in agreement.
 */
#include "app/dialogs/search_options/search_options_dialog.h"

#include <QCoreApplication>
#include <QPushButton>

#include "base/settings/setting_keys.h"
#include "base/strings/string_table.h"
#include "ui_search_options_dialog.h"

namespace tarnwell::app {

SearchOptionsDialog::SearchOptionsDialog(SettingsStore& store, Prompter& prompter, QWidget* parent,
                                         VolumeLister listVolumes, FolderAccess canList)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::SearchOptionsDialog>()),
      m_store(store),
      m_prompter(prompter) {
    m_ui->setupUi(this);
    m_ui->buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("c1"));
    m_ui->buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("c2"));

    // An empty std::function throws when called, so the defaults go in before the list is built.
    if (!listVolumes) listVolumes = [] { return ssf::ListUsableVolumes(); };
    if (!canList) canList = CanListFolder;
    // The shown text is translated but the item data is the fixed constant, so a choice stored in
    // one language is recognised in another. Load() relies on this entry being at index 0.
    m_ui->c1465->addItem(StringText(kStrAllDrive), QString::fromLatin1(kAllDrives));
    for (const DriveEntry& entry : DriveEntries(listVolumes(), canList)) {
        m_ui->c1465->addItem(entry.text, entry.mountPoint);
    }

    // `clicked` comes from the user and not from setChecked(), so ShowSearchType can set the
    // buttons without being called again.
    connect(m_ui->c1463, &QRadioButton::clicked, this, [this] { ShowSearchType(kDriveSearch); });
    connect(m_ui->c1464, &QRadioButton::clicked, this, [this] { ShowSearchType(kFolderSearch); });
    connect(m_ui->c1468, &QPushButton::clicked, this, &SearchOptionsDialog::SelectFolder);
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Has to follow the filling of the list, because it looks for the stored drive among the
    // entries.
    Load();
}

SearchOptionsDialog::~SearchOptionsDialog() = default;

void SearchOptionsDialog::Load() {
    const SearchOptions options = ReadSearchOptions(m_store);
    m_ui->c1467->setText(options.folder);
    ShowSearchType(options.searchType);
    // The stored drive when it is still there (by mount point, or by the text an entry shows);
    // otherwise "All Drive".
    int index = 0;
    if (options.drive != QLatin1String(kAllDrives)) {
        // Starts at 1 to pass over "All Drive". A drive matched by its shown text is stored by its
        // mount point at the next OK, since Options() returns the item data.
        for (int i = 1; i < m_ui->c1465->count(); ++i) {
            if (m_ui->c1465->itemData(i).toString() == options.drive ||
                m_ui->c1465->itemText(i) == options.drive) {
                index = i;
                break;
            }
        }
    }
    m_ui->c1465->setCurrentIndex(index);
}

void SearchOptionsDialog::accept() {
    // Written before the base class closes the dialog, so the settings are already up to date when
    // the caller sees it accepted.
    WriteSearchChoice(m_store, Options());
    QDialog::accept();
}

// The drive and the folder are both filled in whatever the kind, even from a disabled control;
// searchType tells which one applies.
SearchOptions SearchOptionsDialog::Options() const {
    SearchOptions options;
    options.searchType = m_ui->c1464->isChecked() ? kFolderSearch : kDriveSearch;
    options.drive = m_ui->c1465->currentData().toString();
    options.folder = m_ui->c1467->text();
    return options;
}

void SearchOptionsDialog::ShowSearchType(int searchType) {
    const bool folder = searchType == kFolderSearch;
    m_ui->c1463->setChecked(!folder);
    m_ui->c1464->setChecked(folder);
    m_ui->c1465->setEnabled(!folder);
    m_ui->c1468->setEnabled(folder);
}

void SearchOptionsDialog::SelectFolder() {
    FolderPrompt prompt;
    prompt.title = QCoreApplication::translate("SearchOptionsDialog", "Select search folder");
    prompt.directory = m_ui->c1467->text();
    // Owned by this dialog, not by its owner: a modal dialog stays above its owner, and the
    // browser must come up above the dialog.
    if (const std::optional<QString> folder = m_prompter.OpenFolder(this, prompt)) {
        m_ui->c1467->setText(*folder);
        m_store.WriteString(keys::kLastSearchFolder, *folder);
    }
    // Runs after a cancelled choice too, so the dialog stays on the folder search.
    ShowSearchType(kFolderSearch);
}

}  // namespace tarnwell::app
