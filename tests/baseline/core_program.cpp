// The bare stack the tool is measured against: a core application that prints one line, linked
// with nothing but QtCore.

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::puts("core program");
    return 0;
}
