// Kormelan: start-up, the standing windows and data modules, and the end of the program.
#include "core/Dates.h"
#include "core/Errors.h"
#include "companies/Company.h"
#include "core/KorDM.h"
#include "core/Product.h"
#include "core/Settings.h"
#include "core/db/Schema.h"
#include "core/ui/Commands.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/MDIMain.h"
#include "core/ui/ProgressFrm.h"
#include "core/ui/Splash.h"
#include "core/ui/WhatsNew.h"
#include "entry/Balans.h"
#include "entry/ResRek.h"

#include <QApplication>
#include <QCheckBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace {

void loadDutchTranslations(QApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_nl", "qt_nl"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), folder))
            QApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Dates read and print as dd-mm-yyyy before anything else runs.
    Dates::applyProcessFormat();
    QApplication app(argc, argv);
    QApplication::setApplicationName(Product::kName);
    QApplication::setOrganizationName(Product::kCompany);
    QApplication::setApplicationVersion(Product::kVersion);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kormelan.svg")));
    loadDutchTranslations(app);

    std::unique_ptr<TKormelanDM> kormelan;
    try {
        TSplashForm splash;
        splash.show();
        splash.repaint();
        app.processEvents();

        const QString folder = DataLocation::dataFolder();
        const QString password = DataLocation::tablePassword();
        // Creates the database on first use and brings an older one forward before any
        // window opens it.
        Schema::openFolder(folder, password);

        std::unique_ptr<TMDIMainForm> main;
        try {
            main = std::make_unique<TMDIMainForm>();
        } catch (const Abort&) {
            return 1;
        } catch (const KorError& e) {
            GuiPrompter::instance().error(e.message());
            return 1;
        }
        splash.setNames(main->userName(), main->organisationName());

        kormelan = std::make_unique<TKormelanDM>(Schema::openFolder(folder, password));
        kormelan->setPrompter(&GuiPrompter::instance());
        TBalansDM balans(*kormelan);
        TResRekDM resRek(*kormelan);
        TProgressForm progress(main.get());
        kormelan->setProgress(&progress);
        wireCommands(*main, *kormelan);
        // The company window lives as long as the main window; it refuses to close.
        auto* company = new TCompanyForm(*main, *kormelan, balans, resRek);
        company->showChild();

        if (main->showWhatsNewAtStartup()) {
            auto* info = new TWhatsNewForm(*main, main->installDir());
            info->ShowAtStartup()->setChecked(true);
            info->showChild();
        }
        main->show();
        splash.finish(main.get());
        const int result = app.exec();
        main.reset();
        return result;
    } catch (const DatabaseError& e) {
        QMessageBox::critical(nullptr, Product::kTitle, e.message());
    } catch (...) {
        // Other errors end the program without a word.
    }
    if (kormelan && kormelan->KorDB().inTransaction()) {
        try {
            kormelan->KorDB().rollback();
        } catch (...) {
        }
    }
    return 1;
}
