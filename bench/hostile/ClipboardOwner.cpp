// A clipboard owner that offers what a desktop application offers on a copy, for the
// "hostile copies" benchmark: `tovra_bench_clipboard_owner <how> <file>` where <how> is
//   html   the file's bytes as text/html, as a Qt program's QMimeData::setHtml offers them
//   text   the file's bytes as plain text (QMimeData::setText)
//   image  the picture in the file through QMimeData::setImageData: every image format Qt
//          can write is offered (png, bmp, jpeg, ppm, ico, …), each converted on request
//   png    the file's bytes as image/png alone, as a browser's "Copy Image" offers them
//   files  the file's lines as a list of copied files (QMimeData::setUrls), as a file manager
//          offers a selection of files
// It prints "owned" once the clipboard is its own and exits when another client takes it.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s html|text|image|png|files <file>\n", argv[0]);
        return 2;
    }
    const QByteArray how = argv[1];
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    const QByteArray bytes = file.readAll();
    auto* data = new QMimeData;
    if (how == "html") {
        data->setHtml(QString::fromUtf8(bytes));
    } else if (how == "text") {
        data->setText(QString::fromUtf8(bytes));
    } else if (how == "files") {
        QList<QUrl> urls;
        for (const QByteArray& line : bytes.split('\n')) {
            if (!line.isEmpty()) urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(line)));
        }
        data->setUrls(urls);
    } else if (how == "png") {
        data->setData(QStringLiteral("image/png"), bytes);
    } else if (how == "image") {
        QImageReader::setAllocationLimit(0);
        const QImage image = QImage::fromData(bytes);
        if (image.isNull()) {
            std::fprintf(stderr, "%s holds no picture\n", argv[2]);
            return 2;
        }
        data->setImageData(image);
    } else {
        std::fprintf(stderr, "unknown way to copy: %s\n", argv[1]);
        return 2;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) QCoreApplication::quit();
    });
    std::puts("owned");
    std::fflush(stdout);
    return app.exec();
}
