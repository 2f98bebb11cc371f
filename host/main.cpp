#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kovnel"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
