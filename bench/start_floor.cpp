// The floor for Quarvel's start: a plain Qt program with the same controls
// (the banner JPEG in a label, a monospaced text box with a line of text, a
// sorted list of ten, four buttons, the icon) in a window of the same size,
// written as Qt's own examples would, with nothing of Quarvel in it.

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "first_paint.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Quarvel");
    window.setWindowIcon(QIcon(":/quarvel.ico"));
    window.resize(408, 461);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    auto* banner = new QLabel(&window);
    banner->setPixmap(QPixmap(":/banner.jpg"));
    banner->setGeometry(8, 8, 393, 137);
    auto* text = new QPlainTextEdit(&window);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setPlainText("Dravik: www.drv.example\n");
    text->setGeometry(8, 176, 225, 273);
    auto* list = new QListWidget(&window);
    list->setSortingEnabled(true);
    for (const char* name : {"Random Number", "Detect Program", "Kestrin Find Pixel Routine", "Ditmo Sprite Routine",
                             "Fast Buffer copy Routine", "Brumm's Large Sprite Routine", "String Input", "OP1 to De",
                             "De to OP1", "Numeric Input"}) {
        list->addItem(name);
    }
    list->setGeometry(240, 176, 161, 108);
    int top = 296;
    for (const char* caption : {"&Add to Clip Board", "&Print Routine", "About", "&Quit"}) {
        (new QPushButton(caption, &window))->setGeometry(264, top, 121, 33);
        top += 40;
    }
    FirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}
