// A bare Qt WebEngine view in a window of the browser's size, loading the
// address given on the command line: the yardstick the browser's start-up
// time and memory are compared with. Runs until it is ended.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(1280, 840);
    view.load(QUrl(QString::fromUtf8(argv[1])));
    view.show();
    return app.exec();
}
