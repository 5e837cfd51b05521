#include "shell/MainWindow.h"

#include "shell/AboutDialog.h"
#include "shell/FiscalYearWindow.h"
#include "shell/GuiPrompter.h"
#include "MainDataModule.h"
#include "OfficeData.h"
#include "Product.h"
#include "ResourceStrings.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStorageInfo>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

MainWindow* theInstance = nullptr;

const QString kInstallationSection = Product::shortVersion();

QIcon icon(const QString& name) {
    return name.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

// A hint "Short|Long": the short part is the tool tip, the long part the status-bar text.
void setHint(QAction* action, const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QString firstCdRomDrive() {
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString type = QString::fromLatin1(volume.fileSystemType());
        if (type == u"iso9660" || type == u"udf" || type == u"cdfs")
            return volume.rootPath();
    }
    return {};
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      PersistentWindow(this, QStringLiteral("MDIMainForm"), Placement::AsDesigned) {
    setObjectName(QStringLiteral("MDIMainForm"));
    setWindowTitle(Product::kTitle);
    setWindowIcon(icon(QStringLiteral("kormelan")));
    resize(1024, 720);
    try {
        mdiArea_ = new QMdiArea(this);
        mdiArea_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdiArea_->setBackground(QColor(0x6b, 0x7b, 0x93));
        setCentralWidget(mdiArea_);
        buildMenus();
        buildToolBars();
        buildStatusBar();
        restoreSettings();
        editBar_->hide();

        qApp->installEventFilter(this);
        focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                                   [this] { UpdateCommandStates(true); });
        connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
            // The entry windows can not delete a fiscal year while they are active.
            if (window && qobject_cast<FiscalYearWindow*>(window->widget())) {
                action(QStringLiteral("DeleteBedrijf"))->setEnabled(false);
            }
            UpdateCommandStates(true);
        });

        readInstallationSettings();
        organisatie_ = std::make_unique<OfficeData>();

        bannerTimer_.setInterval(10000);
        connect(&bannerTimer_, &QTimer::timeout, this, &MainWindow::nextBanner);
        UpdateCommandStates(true);
    } catch (...) {
        hide();
        disconnect(focusConnection_);
        qApp->removeEventFilter(this);
        throw;
    }
    theInstance = this;
}

MainWindow::~MainWindow() {
    // The base destructor still moves the focus; nothing here may react to it any more.
    disconnect(focusConnection_);
    disconnect(mdiArea_, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    if (theInstance == this)
        theInstance = nullptr;
}

MainWindow* MainWindow::instance() {
    return theInstance;
}

QAction* MainWindow::action(const QString& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QLabel* MainWindow::statusPanel(int index) const {
    return index >= 0 && index < panels_.size() ? panels_.at(index) : nullptr;
}

QAction* MainWindow::addAction(QMenu* menu, const QString& name, const QString& caption,
                                 const QString& hint, const QKeySequence& shortcut,
                                 const QString& iconName) {
    auto* a = new QAction(icon(iconName), caption, this);
    a->setObjectName(name);
    setHint(a, hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (menu)
        menu->addAction(a);
    actions_[name] = a;
    return a;
}

namespace {
// The menu actions that run a command handler.
const std::pair<const char*, MainWindow::Command> kCommandActions[] = {
    {"NieuwBedrijf", MainWindow::Command::NewCompany},   {"NieuwBoekjaar", MainWindow::Command::NewFiscalYear},
    {"OpenBedrijf", MainWindow::Command::OpenCompany},   {"Afdrukken", MainWindow::Command::Print},
    {"ExporterenPDF", MainWindow::Command::ExportPdf},   {"Modellen", MainWindow::Command::Models},
    {"KVKGegevens", MainWindow::Command::KvkGegevens},   {"Basisgegevens", MainWindow::Command::BasicData},
    {"Opties", MainWindow::Command::Options},
};
} // namespace

void MainWindow::setCommandHandler(Command command, std::function<void()> handler) {
    handlers_[command] = std::move(handler);
    for (const auto& [name, wired] : kCommandActions)
        if (wired == command)
            action(QString::fromLatin1(name))->setEnabled(true);
    UpdateCommandStates();
}

void MainWindow::runCommand(Command command) {
    const auto it = handlers_.find(command);
    if (it == handlers_.end() || !it->second)
        return;
    runGuarded(prompter(), [&] { it->second(); });
    UpdateCommandStates();
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Bestand"));
    QMenu* newMenu = file->addMenu(icon(QStringLiteral("new-company")), QStringLiteral("&Nieuw"));
    connect(addAction(newMenu, QStringLiteral("NieuwBedrijf"), QStringLiteral("&Bedrijf"),
                      QStringLiteral("Nieuw Bedrijf|Totaal nieuw bedrijf invoeren"),
                      QKeySequence(QStringLiteral("Ctrl+N")), QStringLiteral("new-company")),
            &QAction::triggered, this, [this] {
                setNewMode(0);
                runCommand(Command::NewCompany);
            });
    connect(addAction(newMenu, QStringLiteral("NieuwBoekjaar"), QStringLiteral("Boek&jaar"),
                      QStringLiteral("Nieuw Boekjaar|Nieuw boekjaar maken van het huidige bedrijf"),
                      {}, QStringLiteral("new-year")),
            &QAction::triggered, this, [this] {
                setNewMode(1);
                runCommand(Command::NewFiscalYear);
            });
    connect(addAction(file, QStringLiteral("OpenBedrijf"), QStringLiteral("&Openen Bedrijf"),
                      QStringLiteral("Openen|Een bedrijf openen"),
                      QKeySequence(QStringLiteral("Ctrl+O")), QStringLiteral("open")),
            &QAction::triggered, this, [this] { runCommand(Command::OpenCompany); });
    QAction* save = addAction(file, QStringLiteral("OpslaanBedrijf"), QStringLiteral("Ops&laan Bedrijf"),
                              QStringLiteral("Opslaan|Het bedrijf opslaan"),
                              QKeySequence(QStringLiteral("Ctrl+S")), QStringLiteral("save"));
    save->setEnabled(false);
    connect(save, &QAction::triggered, this, [this] { runCommand(Command::Save); });
    connect(addAction(file, QStringLiteral("DeleteBedrijf"), QStringLiteral("&Verwijderen Bedrijf"),
                      QStringLiteral("Verwijderen Bedrijf|Verwijder het bedrijf"), {},
                      QStringLiteral("delete-year")),
            &QAction::triggered, this, [this] { runCommand(Command::DeleteFiscalYear); });
    QAction* close = addAction(file, QStringLiteral("Sluiten"), QStringLiteral("&Sluiten"),
                               QStringLiteral("Sluiten|Het huidige venster sluiten"));
    close->setEnabled(false);
    connect(close, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* w = mdiArea_->activeSubWindow())
            w->close();
    });
    file->addSeparator();
    connect(addAction(file, QStringLiteral("Afdrukken"), QStringLiteral("Af&drukken"),
                      QStringLiteral("Afdrukken|Het huidige document afdrukken"), {},
                      QStringLiteral("print")),
            &QAction::triggered, this, [this] { runCommand(Command::Print); });
    connect(addAction(file, QStringLiteral("ExporterenPDF"), QStringLiteral("Exporteren naar PDF"),
                      QStringLiteral("PDF|Het huidige document exporteren naar PDF"), {},
                      QStringLiteral("pdf")),
            &QAction::triggered, this, [this] { runCommand(Command::ExportPdf); });
    connect(addAction(file, QStringLiteral("Printerinstelling"),
                      QStringLiteral("&Printerinstelling..."),
                      QStringLiteral("Printerinstelling|De printerinstellingen wijzigen")),
            &QAction::triggered, this, [this] {
                QPrinter printer;
                QPageSetupDialog dialog(&printer, this);
                dialog.exec();
            });
    file->addSeparator();
    connect(addAction(file, QStringLiteral("Afsluiten"), QStringLiteral("&Afsluiten..."),
                      QStringLiteral("Afsluiten|Kormelan 97 afsluiten")),
            &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Be&werken"));
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        const char* shortcut;
        const char* icon;
    } editItems[] = {
        {"Undo", "&Ongedaan maken", "Ongedaan maken|De laatste wijziging ongedaan maken", "Ctrl+Z", ""},
        {"Cut", "K&nippen", "Knippen|De selectie knippen naar het klembord", "Ctrl+X", "cut"},
        {"Copy", "&Kopiëren", "Kopiëren|De selectie kopiëren naar het klembord", "Ctrl+C", "copy"},
        {"Paste", "&Plakken", "Plakken|De inhoud van het klembord plakken", "Ctrl+V", "paste"},
        {"Delete", "&Verwijderen", "Verwijderen|De selectie verwijderen", "", ""},
        {"SelectAll", "&Alles selecteren", "Alles selecteren|Alle tekst selecteren", "", ""},
    };
    for (const auto& item : editItems) {
        const QString name = QString::fromUtf8(item.name);
        if (name == u"Cut" || name == u"Delete")
            edit->addSeparator();
        QAction* a = addAction(edit, name, QString::fromUtf8(item.caption),
                               QString::fromUtf8(item.hint), QKeySequence(QString::fromUtf8(item.shortcut)),
                               QString::fromUtf8(item.icon));
        // The shortcuts of the text boxes themselves stay in charge while they have the focus.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, [this, name] { editCommand(name); });
    }

    QMenu* advanced = menuBar()->addMenu(QStringLiteral("&Geavanceerd"));
    connect(addAction(advanced, QStringLiteral("Modellen"), QStringLiteral("&Modellen aanpassen"),
                      QStringLiteral("Modellen aanpassen|Tekstblokken van Modellen van "
                                     "waarderingsgrondslag, notulen en brieven aanpassen")),
            &QAction::triggered, this, [this] { runCommand(Command::Models); });

    QMenu* extra = menuBar()->addMenu(QStringLiteral("&Extra"));
    connect(addAction(extra, QStringLiteral("Basisgegevens"), QStringLiteral("&Basisgegevens..."),
                      QStringLiteral("Basisgegevens|De basisgegevens van Kormelan 97 instellen")),
            &QAction::triggered, this, [this] { runCommand(Command::BasicData); });
    connect(addAction(extra, QStringLiteral("KVKGegevens"), QStringLiteral("&KVK gegevens"),
                      QStringLiteral("KVK gegevens|De KVK gegevens bekijken of bewerken")),
            &QAction::triggered, this, [this] { runCommand(Command::KvkGegevens); });
    connect(addAction(extra, QStringLiteral("Opties"), QStringLiteral("&Opties..."),
                      QStringLiteral("Opties|De werkomgeving instellen")),
            &QAction::triggered, this, [this] { runCommand(Command::Options); });

    windowMenu_ = menuBar()->addMenu(QStringLiteral("&Venster"));
    connect(windowMenu_, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);
    connect(addAction(nullptr, QStringLiteral("Trapsgewijs"), QStringLiteral("&Trapsgewijs"),
                      QStringLiteral("Trapsgewijs|De vensters trapsgewijs schikken")),
            &QAction::triggered, mdiArea_, &QMdiArea::cascadeSubWindows);
    connect(addAction(nullptr, QStringLiteral("NaastElkaar"), QStringLiteral("&Naast elkaar"),
                      QStringLiteral("Naast elkaar|De vensters naast elkaar schikken")),
            &QAction::triggered, mdiArea_, &QMdiArea::tileSubWindows);
    connect(addAction(nullptr, QStringLiteral("PictogrammenSchikken"),
                      QStringLiteral("&Pictogrammen schikken"),
                      QStringLiteral("Pictogrammen schikken|De geminimaliseerde vensters schikken")),
            &QAction::triggered, this, &MainWindow::arrangeIcons);
    connect(addAction(nullptr, QStringLiteral("AllesMinimaliseren"),
                      QStringLiteral("&Alles minimaliseren"),
                      QStringLiteral("Alles minimaliseren|Alle vensters minimaliseren")),
            &QAction::triggered, this, &MainWindow::minimiseAll);
    fillWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(addAction(help, QStringLiteral("HelpOnderwerpen"), QStringLiteral("Help-&onderwerpen"),
                      QStringLiteral("Help|De onderwerpen van de online-help afbeelden"),
                      QKeySequence(QStringLiteral("F1"))),
            &QAction::triggered, this, &MainWindow::openHelp);
    QAction* web = addAction(help, QStringLiteral("Website"), webAddress(),
                             QStringLiteral("Valdor op internet|De website van Valdor bezoeken"), {},
                             QStringLiteral("website"));
    connect(web, &QAction::triggered, this,
            [this] { QDesktopServices::openUrl(QUrl(webAddress())); });
    help->addSeparator();
    connect(addAction(help, QStringLiteral("Info"), QStringLiteral("&Info..."),
                      QStringLiteral("Info|Algemene informatie tonen over Kormelan 97")),
            &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::fillWindowMenu() {
    windowMenu_->clear();
    for (const char* name : {"Trapsgewijs", "NaastElkaar", "PictogrammenSchikken", "AllesMinimaliseren"})
        windowMenu_->addAction(action(QString::fromLatin1(name)));
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
    if (!windows.isEmpty())
        windowMenu_->addSeparator();
    int number = 0;
    for (QMdiSubWindow* w : windows) {
        QAction* a = windowMenu_->addAction(
            QStringLiteral("&%1 %2").arg(++number).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == mdiArea_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { mdiArea_->setActiveSubWindow(w); });
    }
}

void MainWindow::buildToolBars() {
    standardBar_ = addToolBar(QStringLiteral("Standaard"));
    standardBar_->setObjectName(QStringLiteral("Standaard"));
    standardBar_->setIconSize(QSize(22, 22));
    standardBar_->addAction(action(QStringLiteral("Afdrukken")));
    standardBar_->addSeparator();
    for (const char* name : {"Cut", "Copy", "Paste"})
        standardBar_->addAction(action(QString::fromLatin1(name)));
    standardBar_->addSeparator();
    newButton_ = new QToolButton(standardBar_);
    newButton_->setObjectName(QStringLiteral("NieuwButton"));
    newButton_->setPopupMode(QToolButton::MenuButtonPopup);
    auto* newMenu = new QMenu(newButton_);
    newMenu->addAction(action(QStringLiteral("NieuwBedrijf")));
    newMenu->addAction(action(QStringLiteral("NieuwBoekjaar")));
    newButton_->setMenu(newMenu);
    connect(newButton_, &QToolButton::clicked, this, [this] {
        runCommand(newMode_ == 0 ? Command::NewCompany : Command::NewFiscalYear);
    });
    standardBar_->addWidget(newButton_);
    setNewMode(0);
    for (const char* name : {"OpenBedrijf", "OpslaanBedrijf", "DeleteBedrijf"})
        standardBar_->addAction(action(QString::fromLatin1(name)));
    standardBar_->addSeparator();
    standardBar_->addAction(action(QStringLiteral("Website")));
    standardBar_->addAction(action(QStringLiteral("ExporterenPDF")));

    editBar_ = addToolBar(QStringLiteral("Bewerken"));
    editBar_->setObjectName(QStringLiteral("Bewerken"));
    editBar_->setIconSize(QSize(22, 22));
    const struct {
        const char* name;
        const char* hint;
        const char* icon;
    } formatItems[] = {
        {"Vet", "Vet|De geselecteerde tekst vetgedrukt maken", "bold"},
        {"Cursief", "Cursief|De geselecteerde tekst cursief maken", "italic"},
        {"Onderstrepen", "Onderstrepen|De geselecteerde tekst onderstrepen", "underline"},
        {"Links", "Links uitlijnen|De alinea links uitlijnen", "align-left"},
        {"Centreren", "Centreren|De alinea centreren", "align-center"},
        {"Rechts", "Rechts uitlijnen|De alinea rechts uitlijnen", "align-right"},
        {"Opsomming", "Opsomming|Een opsomming maken", "list"},
    };
    auto* alignment = new QActionGroup(this);
    for (const auto& item : formatItems) {
        QAction* a = addAction(nullptr, QString::fromLatin1(item.name), QString::fromLatin1(item.name),
                               QString::fromUtf8(item.hint), {}, QString::fromLatin1(item.icon));
        a->setCheckable(true);
        // No window of the program formats text yet.
        a->setEnabled(false);
        const QString icon = QString::fromLatin1(item.icon);
        if (icon.startsWith(u"align"))
            alignment->addAction(a);
        if (icon == u"align-left" || icon == u"list")
            editBar_->addSeparator();
        editBar_->addAction(a);
    }
    auto* size = new QSpinBox(editBar_);
    size->setRange(6, 72);
    size->setValue(10);
    size->setEnabled(false);
    auto* font = new QFontComboBox(editBar_);
    font->setEnabled(false);
    editBar_->addSeparator();
    editBar_->addWidget(size);
    editBar_->addWidget(font);
}

bool MainWindow::toolbarVisible(int which) const {
    const QToolBar* bar = which == Standaard ? standardBar_ : editBar_;
    return !bar->isHidden();
}

void MainWindow::setToolbarVisible(int which, bool visible) {
    (which == Standaard ? standardBar_ : editBar_)->setVisible(visible);
}

QMenu* MainWindow::createPopupMenu() {
    auto* menu = new QMenu(this);
    QAction* standard = menu->addAction(QStringLiteral("&Standaard"));
    standard->setCheckable(true);
    standard->setChecked(standardBar_->isVisible());
    connect(standard, &QAction::toggled, standardBar_, &QWidget::setVisible);
    QAction* edit = menu->addAction(QStringLiteral("&Bewerken"));
    edit->setCheckable(true);
    edit->setChecked(editBar_->isVisible());
    connect(edit, &QAction::toggled, editBar_, &QWidget::setVisible);
    return menu;
}

void MainWindow::setNewMode(int mode) {
    newMode_ = mode;
    QAction* source = action(mode == 0 ? QStringLiteral("NieuwBedrijf") : QStringLiteral("NieuwBoekjaar"));
    newButton_->setIcon(source->icon());
    const QString hint = resourceString(mode == 0 ? 65006 : 65007);
    newButton_->setToolTip(hint.section(u'|', 0, 0));
    newButton_->setStatusTip(hint.section(u'|', 1));
}

void MainWindow::buildStatusBar() {
    const int widths[] = {320, 100, 32, 32, 34, 31, 50};
    for (int i = 0; i < 7; ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(3, 0, 3, 0);
        if (i == 0)
            panel->setMinimumWidth(widths[i]);
        else
            panel->setFixedWidth(widths[i]);
        if (i >= 2 && i <= 5)
            panel->setAlignment(Qt::AlignCenter);
        if (i == 0)
            statusBar()->addWidget(panel, 1);
        else
            statusBar()->addPermanentWidget(panel);
        panels_ << panel;
    }
    statusBar()->setSizeGripEnabled(true);
    // Qt cannot read the lock keys' state here; they start off and follow the key presses.
    updateLockPanels(0);
}

void MainWindow::updateLockPanels(int key) {
    switch (key) {
    case Qt::Key_Insert:
        overwrite_ = !overwrite_;
        break;
    case Qt::Key_CapsLock:
        capsLock_ = !capsLock_;
        break;
    case Qt::Key_NumLock:
        numLock_ = !numLock_;
        break;
    case Qt::Key_ScrollLock:
        scrollLock_ = !scrollLock_;
        break;
    default:
        break;
    }
    panels_[2]->setText(overwrite_ ? QStringLiteral("OVR") : QStringLiteral("INS"));
    panels_[3]->setText(capsLock_ ? QStringLiteral("CPS") : QString());
    panels_[4]->setText(numLock_ ? QStringLiteral("NUM") : QString());
    panels_[5]->setText(scrollLock_ ? QStringLiteral("SCR") : QString());
}

void MainWindow::readInstallationSettings() {
    const SettingsStore installation(SettingsStore::Scope::Installation);
    userName_ = installation.readString(kInstallationSection, QStringLiteral("Name"),
                                        QStringLiteral("<Onbekende gebruiker>"));
    organisationName_ = installation.readString(kInstallationSection, QStringLiteral("Company"),
                                                QStringLiteral("<Onbekende organisatie>"));
    installDir_ = installation.readString(kInstallationSection, QStringLiteral("InstallDir"),
                                          QCoreApplication::applicationDirPath());
    while (installDir_.endsWith(u'/') || installDir_.endsWith(u'\\'))
        installDir_.chop(1);
    firstRun_ = isFirstRun();
    const SettingsStore machine(SettingsStore::Scope::Machine);
    cdRom_ = machine.readString(QStringLiteral("Options"), QStringLiteral("CD-ROM"), firstCdRomDrive());
}

QString MainWindow::webAddress() const {
    const SettingsStore installation(SettingsStore::Scope::Installation);
    return installation.readString(kInstallationSection, QStringLiteral("WebURL"),
                                   QStringLiteral("https://www.valdor.nl"));
}

QString MainWindow::mailAddress() const {
    const SettingsStore installation(SettingsStore::Scope::Installation);
    return installation.readString(kInstallationSection, QStringLiteral("EMail"),
                                   QStringLiteral("info@valdor.nl"));
}

void MainWindow::LoadSettings(SettingsStore& store) {
    PersistentWindow::LoadSettings(store);
    standardBar_->setVisible(store.readBool(QStringLiteral("Toolbar"), QStringLiteral("Main"), true));
    showWhatsNew_ = store.readBool(section(), QStringLiteral("ShowWhatsNewAtStartup"), true);
}

void MainWindow::SaveSettings(SettingsStore& store) {
    PersistentWindow::SaveSettings(store);
    store.writeBool(QStringLiteral("Toolbar"), QStringLiteral("Main"), !standardBar_->isHidden());
    store.writeBool(section(), QStringLiteral("ShowWhatsNewAtStartup"), showWhatsNew_);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        panels_[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Every key event reaches the filter once per receiver; count it at the focused widget.
        QObject* receiver = QApplication::focusWidget();
        if (!receiver)
            receiver = QApplication::activeWindow();
        if (watched == receiver) {
            if (key == Qt::Key_Insert || key == Qt::Key_CapsLock || key == Qt::Key_NumLock ||
                key == Qt::Key_ScrollLock)
                updateLockPanels(key);
            UpdateCommandStates();
        }
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched->isWidgetType()) {
        UpdateCommandStates();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::UpdateCommandStates(bool focusChanged) {
    QWidget* focus = QApplication::focusWidget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* text = qobject_cast<QTextEdit*>(focus);
    auto* plain = qobject_cast<QPlainTextEdit*>(focus);
    const bool textBox = line || text || plain;
    const bool selection = (line && line->hasSelectedText()) ||
                           (text && text->textCursor().hasSelection()) ||
                           (plain && plain->textCursor().hasSelection());
    const bool canUndo = (line && line->isUndoAvailable()) ||
                         (text && text->document()->isUndoAvailable()) ||
                         (plain && plain->document()->isUndoAvailable());
    const bool clipboardText = !QGuiApplication::clipboard()->text().isEmpty();
    const bool grid = qobject_cast<QAbstractItemView*>(focus) != nullptr;
    action(QStringLiteral("Cut"))->setEnabled(selection);
    action(QStringLiteral("Copy"))->setEnabled(selection);
    action(QStringLiteral("Paste"))->setEnabled(textBox && clipboardText);
    action(QStringLiteral("Delete"))->setEnabled(selection || grid);
    action(QStringLiteral("SelectAll"))->setEnabled(textBox);
    action(QStringLiteral("Undo"))->setEnabled(canUndo);

    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    const bool companyWindow =
        active && active->widget() && active->widget()->objectName() == u"CompanyForm";
    action(QStringLiteral("Sluiten"))->setEnabled(active && !companyWindow);
    if (focusChanged) {
        const bool children = !mdiArea_->subWindowList().isEmpty();
        for (const char* name : {"Trapsgewijs", "NaastElkaar", "PictogrammenSchikken", "AllesMinimaliseren"})
            action(QString::fromLatin1(name))->setEnabled(children);
    }
    // Commands without a window to run are shown but disabled; the windows switch the others.
    for (const auto& [name, command] : kCommandActions)
        if (!handlers_.count(command))
            action(QString::fromLatin1(name))->setEnabled(false);
    newButton_->setEnabled(handlers_.count(newMode_ == 0 ? Command::NewCompany : Command::NewFiscalYear));
    if (!handlers_.count(Command::DeleteFiscalYear))
        action(QStringLiteral("DeleteBedrijf"))->setEnabled(false);
}

void MainWindow::editCommand(const QString& which) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (which == u"Undo")
            line->undo();
        else if (which == u"Cut")
            line->cut();
        else if (which == u"Copy")
            line->copy();
        else if (which == u"Paste")
            line->paste();
        else if (which == u"SelectAll")
            line->selectAll();
        else if (which == u"Delete" && line->hasSelectedText()) {
            const int start = line->selectionStart();
            line->del();
            line->setCursorPosition(start);
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        if (which == u"Undo")
            text->undo();
        else if (which == u"Cut")
            text->cut();
        else if (which == u"Copy")
            text->copy();
        else if (which == u"Paste")
            text->paste();
        else if (which == u"SelectAll")
            text->selectAll();
        else if (which == u"Delete")
            text->textCursor().removeSelectedText();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        if (which == u"Undo")
            plain->undo();
        else if (which == u"Cut")
            plain->cut();
        else if (which == u"Copy")
            plain->copy();
        else if (which == u"Paste")
            plain->paste();
        else if (which == u"SelectAll")
            plain->selectAll();
        else if (which == u"Delete")
            plain->textCursor().removeSelectedText();
    }
    UpdateCommandStates();
}

void MainWindow::arrangeIcons() {
    int x = 0;
    const int bottom = mdiArea_->viewport()->height();
    for (QMdiSubWindow* w : mdiArea_->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

void MainWindow::minimiseAll() {
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->showMinimized();
}

void MainWindow::showAbout() {
    AboutDialog about(*this, this);
    about.exec();
}

void MainWindow::openHelp() {
    const QString path = QDir(installDir_).filePath(QStringLiteral("help/index.html"));
    if (!QFileInfo::exists(path)) {
        prompter().error(
            QStringLiteral("Het helpbestand \"%1\" is niet gevonden.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool MainWindow::ShowBanner() {
    MainDataModule* dm = MainDataModule::instance();
    if (!dm || !dm->InviterTB.active() || dm->InviterTB.isEmpty())
        return false;
    const QString file = dm->InviterTB.fieldByName(QStringLiteral("Picture File")).asString();
    if (file.isEmpty())
        return false;
    QPixmap picture;
    if (!picture.load(QDir(installDir_).filePath(QStringLiteral("HTML/") + file)))
        return false; // an unreadable picture keeps the previous one
    banner_ = picture;
    bannerHint_ = resourceMessage(
        64991, {dm->InviterTB.fieldByName(QStringLiteral("Inviter naam")).asString()});
    emit bannerChanged(banner_, bannerHint_);
    return true;
}

void MainWindow::nextBanner() {
    if (closing_)
        return;
    bannerTimer_.stop();
    runGuarded(GuiPrompter::instance(), [this] {
        MainDataModule* dm = MainDataModule::instance();
        if (dm && dm->InviterTB.active() && !dm->InviterTB.isEmpty()) {
            if (dm->InviterTB.recNo() + 1 >= dm->InviterTB.recordCount())
                dm->InviterTB.first();
            else
                dm->InviterTB.next();
        }
        ShowBanner();
    });
    bannerTimer_.start();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        QMetaObject::invokeMethod(this, &MainWindow::FormShown, Qt::QueuedConnection);
    }
}

void MainWindow::FormShown() {
    userAction([this] {
        if (firstRun_) {
            if (runWelcomeDialog)
                runWelcomeDialog();
            if (runBasicDataDialog)
                runBasicDataDialog(true);
        }
        QMetaObject::invokeMethod(this, &MainWindow::ShownNotification, Qt::QueuedConnection);
        if (MainDataModule* dm = MainDataModule::instance(); dm && dm->InviterTB.active()) {
            dm->InviterTB.first();
            ShowBanner();
        }
        bannerTimer_.start();
        firstRun_ = false;
    });
    emit startedUp();
}

void MainWindow::ShownNotification() {
    userAction([this] {
        MainDataModule* dm = MainDataModule::instance();
        if (!dm)
            return;
        if (dm->BedrijfTB.isEmpty()) {
            runCommand(Command::NewCompany);
            return;
        }
        const int company = settings().readInteger(QStringLiteral("Bedrijf"),
                                                   QStringLiteral("Bedrijfsnummer"), 0);
        const int year = settings().readInteger(QStringLiteral("Bedrijf"), QStringLiteral("Boekjaar"), 0);
        if (company != 0 && year != 0)
            dm->BedrijfTB.locate({QStringLiteral("Bedrijfsnummer"), QStringLiteral("Boekjaar")},
                                 {company, year});
    });
}

Prompter& MainWindow::prompter() const {
    return prompter_ ? *prompter_ : GuiPrompter::instance();
}

bool MainWindow::confirmClose() {
    if (!prompter().ask(QStringLiteral("Weet u zeker dat u ") + Product::kTitle +
                                     QStringLiteral(" wilt afsluiten.")))
        return false;
    emit closingChildren();
    // The standing windows close only while the program closes.
    closing_ = true;
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->close()) {
            closing_ = false;
            return false;
        }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_ || !confirmClose()) {
        event->setAccepted(closing_);
        return;
    }
    bannerTimer_.stop();
    persist();
    event->accept();
}
