// A bare Qt WebEngine view in a window of the browser's size, loading the
// address given on the command line: the yardstick the browser's start-up
// time and memory are compared with. Its profile lives on disk in the data
// folder, as the browser's does, so both start from the same kind of
// profile. Runs until it is ended.
#include <QApplication>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QApplication app(argc, argv);
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/bare-view/Default");
    QWebEngineProfile profile(QStringLiteral("Default"));
    profile.setPersistentStoragePath(folder + QStringLiteral("/storage"));
    profile.setCachePath(folder + QStringLiteral("/cache"));
    QWebEngineView view;
    QWebEnginePage page(&profile);
    view.setPage(&page);
    view.resize(1280, 840);
    page.load(QUrl(QString::fromUtf8(argv[1])));
    view.show();
    const int code = app.exec();
    view.setPage(nullptr);
    return code;
}
