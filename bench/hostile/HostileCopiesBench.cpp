// "Hostile copies": what a copy handed over by another program does to the main thread and to
// the vault. Runs under an X server (bench/run.sh starts it with scripts/run-x11.sh): the
// program's own Linux services (the clipboard read over X11 on its worker, the MIME mapping,
// the HTML renderer), its controller and clip views, and its popover, library window, Quick
// Look panel and gallery. Every copy comes from another process that owns the clipboard the
// way a desktop program does (tovra_bench_clipboard_owner): HTML as a Qt program's setHtml
// offers it, a picture through setImageData (every image format Qt writes), a PNG alone as a
// browser's "Copy Image" offers it.
//
// Each copy: the longest time the main thread went without turning its event loop (a 1 ms
// heartbeat) from the copy until the clip was stored and shown in the popover, selected in
// the library (its inspector), and opened in Quick Look; and how much the vault folder grew.
// Pictures must show in all three, and grow the vault by at most 1.2x their largest stored
// format. A link's page is a megabyte of <meta> tags served on loopback: its preview must
// answer within the page's 6 s time-out. Last, the gallery's Widgets page over 3,000 colour
// clips: opening it and moving the pointer along its palette.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ClipViewServices.h"
#include "app/GalleryOwner.h"
#include "app/ProgramServices.h"
#include "bench/support/UiBench.h"
#include "bench/support/VaultKeying.h"
#include "controller/ClipboardController.h"
#include "core/ClipDraft.h"
#include "core/GallerySelection.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "platform/linux/X11Connection.h"
#include "tests/ui_clip/LoopbackServer.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/clip/QuickLookView.h"
#include "ui/gallery/GalleryState.h"
#include "ui/gallery/GalleryView.h"
#include "ui/gallery/PaletteStrip.h"
#include "ui/gallery/SwatchChip.h"
#include "ui/gallery/WidgetsBento.h"
#include "ui/library/LibraryState.h"
#include "ui/library/LibraryWindow.h"
#include "ui/library/LibraryWindowController.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/ClipRowView.h"
#include "ui/popover/RowThumbnail.h"
#include "ui/popover/TovraMenuView.h"
#include "vault/Vault.h"

namespace {

using namespace tovra;
namespace fs = std::filesystem;
using bench::spinUntil;

// The three limits behind the verdicts in the FIGURE lines. A missed target prints NO but leaves
// the exit status alone, which depends on the vault opening and on each copy being captured.
constexpr double stallTargetMs = 50;
constexpr double growthTarget = 1.2;
constexpr int colourClips = 3000;
// Bounds each wait for a surface separately. One copy passes four such waits (popover row, library
// list, inspector, Quick Look), so a copy that is shown nowhere can hold the run for about two
// minutes.
constexpr int showDeadlineMs = 30000;
constexpr int captureDeadlineMs = 120000;

// Decimal megabytes, so a copy built to 4 MiB (4,194,304 bytes) prints as about 4.19 MB.
double megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / 1e6; }

using bench::Heartbeat;

// Sums the regular files under the folder, so the database, its side files and the keys kept there
// all count. A folder that cannot be opened gives an end iterator at once, and the sum is 0.
std::int64_t folderBytes(const fs::path& folder) {
    std::int64_t bytes = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); ++it) {
        std::error_code sized;
        if (it->is_regular_file(sized)) bytes += static_cast<std::int64_t>(it->file_size(sized));
    }
    return bytes;
}

// The stored formats of a clip and their sizes (a format stored many times, as one per copied
// file, is summed and counted), read beside the program; the largest first.
std::vector<std::pair<std::string, std::int64_t>> storedFormats(const fs::path& vault, std::int64_t clipID) {
    // A second, read-only connection beside the one the program holds. It is given the vault's key
    // before any statement is prepared on it.
    Connection database(vault / "vault.sqlite", Connection::Mode::readOnly);
    bench::keyVaultConnection(database, vault, "hostile copies benchmark");
    // A format stored three times comes back as one row, "<uti> x3", with the three sizes added.
    // The descending order matters: report() takes the first row as the largest format.
    auto statement = database.prepare(
        "SELECT uti || CASE WHEN COUNT(*) > 1 THEN ' x' || COUNT(*) ELSE '' END, SUM(byteSize) AS bytes "
        "FROM representation WHERE clipID = ? GROUP BY uti ORDER BY bytes DESC");
    statement.bind(1, clipID);
    std::vector<std::pair<std::string, std::int64_t>> formats;
    while (statement.step()) formats.emplace_back(statement.text(0), statement.int64(1));
    return formats;
}

// A vault as a first run creates it, holding `count` colour clips a year old.
void seedColours(const fs::path& folder, int count) {
    // Runs before the program starts, on the folder the program will later open as its own. The
    // vault and its key manager go out of scope at the end, so the seeding no longer holds the
    // vault by then.
    VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                         std::make_shared<FileSecretStore>(folder / "keys"));
    Vault vault(folder, keys.firstRunCreateVault(false).get());
    Timestamp at = Timestamp(std::chrono::seconds(1'700'000'000));
    for (int i = 0; i < count; ++i) {
        char hex[8];
        // The multiplier is odd, so the low 24 bits differ for each i below 2^24 and no two seeded
        // clips share a colour: i = 0 gives #000000, i = 1 gives #3779B1. The text with its
        // terminating null fills the eight bytes exactly.
        std::snprintf(hex, sizeof hex, "#%06X", (i * 2654435761u) & 0xFFFFFFu);
        const std::string text = hex;
        std::vector<Representation> items{
            Representation("public.utf8-plain-text", Payload::classify(Bytes(text.begin(), text.end())), 0)};
        vault.insert(ClipDraft(ClipKind::color, std::move(items), "org.example.Picker", "Picker", at, false), false,
                     std::nullopt);
        // Clips lie a minute apart, so each has its own time and 3,000 of them span about 50
        // hours.
        at += std::chrono::seconds(60);
    }
}

// What one copy offers: how the owner offers it and the bytes it offers (made when it is
// measured).
struct Copy {
    std::string name;
    const char* how;  // the owner's way: html, text, image, png
    // A function rather than bytes, so a copy left out by TOVRA_BENCH_ONLY costs nothing to build.
    // It is called before the heartbeat starts, which keeps the building out of the stall.
    std::function<QByteArray()> bytes;
    // Asks for more than a row: each surface must hold a decoded image before it counts as shown,
    // and the vault's growth is judged against growthTarget.
    bool picture = false;
    // Makes the library wait last until the preview has arrived or failed, and adds the preview's
    // figure to the report.
    bool link = false;
};

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A photograph-like picture: smooth colour with fine grain, so no format makes it tiny.
QImage picture(int width, int height) {
    // This format stores each pixel as one 32-bit QRgb, which is what lets a scan line be written
    // through a QRgb pointer below.
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed, so each run offers the same pixels and sizes can be compared between runs.
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Bits 16 to 19 of the generator, a value from 0 to 15. The lowest bits of such a
            // generator repeat after a few steps and would draw a pattern that compresses well.
            const int grain = static_cast<int>((noise >> 16) & 15);
            // The mask wraps a channel that the grain pushes past 255: at x = 1919 of 1920 the red
            // ramp is 254, and a grain of 15 makes 269, stored as 13.
            line[x] = qRgb((x * 255 / width + grain) & 255, (y * 255 / height + grain) & 255, ((x + y) / 8 + grain) & 255);
        }
    }
    return image;
}

// Appends whole units, each told its index, until at least `size` bytes are there, so the result
// can run over by part of a unit but no unit is cut. The unit must return at least one byte, or
// the loop would not end.
QByteArray repeated(qsizetype size, const std::function<QByteArray(int)>& unit) {
    QByteArray out;
    for (int i = 0; out.size() < size; ++i) out += unit(i);
    return out;
}

// The unit is six bytes long, so it is added exactly `depth` times: 20,000 gives 120,000 bytes
// (117 KiB) and 40,000 elements open around the one word. None is closed, so the depth is not
// undone.
QByteArray nested(int depth) { return repeated(6 * depth, [](int) { return QByteArray("<b><i>"); }) + "deep"; }

// run() finds the warm-up and the reference by comparing names with these two constants. Both must
// stay at the head of copies(), since later reports divide by the reference's stall.
const std::string warmUp = "a first one-line text (warms up, not measured)";
const std::string referenceCopy = "a one-line text (the reference)";

std::vector<Copy> copies() {
    // Wraps bytes that are cheap to hold in the same callable form as the generated ones.
    const auto fixed = [](QByteArray bytes) { return [bytes] { return bytes; }; };
    return {
        {warmUp, "text", fixed("A first note")},
        {referenceCopy, "text", fixed("A one-line note")},
        {"4 MiB flat HTML", "html",
         [] {
             return "<html><body>" + repeated(4 << 20, [](int i) {
                        return "<p>Paragraph " + QByteArray::number(i) + " of a long page with <b>bold</b> and <a href=\"#" +
                               QByteArray::number(i) + "\">a link</a> among plain words.</p>\n";
                    }) + "</body></html>";
         }},
        {"<b><i> x 20000 (117 KiB) nested HTML", "html", [] { return nested(20000); }},
        {"<b><i> x 40000 (234 KiB) nested HTML", "html", [] { return nested(40000); }},
        {"16 MiB plain text", "text",
         [] {
             return repeated(16 << 20, [](int i) {
                 return "Line " + QByteArray::number(i) + " of sixteen mebibytes of plain text copied from a log.\n";
             });
         }},
        {"4 MiB of minified JSON on one line", "text",
         [] {
             // Each unit ends in a comma, and the closing "{}]" supplies the last element, so the
             // array stays valid JSON. No unit holds a line break, which keeps it all on one line.
             return "[" + repeated(4 << 20, [](int i) {
                        return "{\"id\":" + QByteArray::number(i) + ",\"name\":\"item " + QByteArray::number(i) +
                               "\",\"tags\":[\"a\",\"b\"],\"ok\":true},";
                    }) + "{}]";
         }},
        {"one letter under 30,000 combining marks", "text",
         [] { return "Z" + repeated(60'000, [](int i) { return QByteArray(i % 2 ? "\xcc\x81" : "\xcd\x93"); }); }},
        {"1920x1080 picture offered in every format (setImageData)", "image", [] { return pngOf(picture(1920, 1080)); },
         true},
        {"7000x5000 PNG", "png", [] { return pngOf(picture(7000, 5000)); }, true},
        {"link to a 1 MB <meta> page on loopback", "text", fixed("https://test.example/hostile-meta"), false, true},
        {"20,000 copied files", "files",
         [] {
             // The single unit is far longer than the one byte asked for, so repeated() calls it
             // once and the list holds 20,000 paths. The line break after the last path leaves an
             // empty line, which the owner skips.
             return repeated(1, [](int) {
                 QByteArray list;
                 for (int i = 0; i < 20000; ++i) list += "/home/user/Pictures/holiday/photo " + QByteArray::number(i) + ".jpg\n";
                 return list;
             });
         }},
    };
}

// A tag is 39 bytes and the loop stops 64 bytes short of a million, so the page ends just under
// 1,000,000 bytes. The head is left open, so a reader finds no closing tag that ends the metas
// early.
QByteArray metaPage() {
    QByteArray page = "<html><head><title>A page of metas</title>";
    while (page.size() < 1'000'000 - 64) page += "<meta property=\"og:x\" content=\"filler\">";
    return page;
}

struct Program {
    Program(const fs::path& home, std::shared_ptr<X11Connection> x11, NetworkAccess& network)
        : services(std::move(x11)) {
        // Set before the controller and the views are built, so that they start with link previews
        // on and the link copy has a preview to wait for.
        services.settings().setRichLinkPreviewsEnabled(true);
        controller = std::make_unique<ClipboardController>(services.controllerDependencies(QApplication::arguments()));
        ClipViewServices::Dependencies views = services.clipViewDependencies(*controller);
        // Replaces the program's network with the caller's, which sends the link's request to the
        // loopback server. It is kept as a pointer, so the network must outlive this object; run()
        // declares it first for that reason.
        views.network = &network;
        clipViews = std::make_unique<ClipViewServices>(views);
        // The folder main() seeded, which is also the program's data folder once XDG_DATA_HOME
        // points at home / "data".
        vault = home / "data" / "Tovra";
    }
    // The views were built from the controller and the controller from the services, so they are
    // taken down in the reverse order while the services still live.
    ~Program() {
        clipViews.reset();
        controller.reset();
    }

    ProgramServices services;
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<ClipViewServices> clipViews;
    fs::path vault;
};

// The figures of one copy.
struct Measured {
    // While this is false the remaining fields hold their defaults and mean nothing; report()
    // prints a single line and stops.
    bool captured = false;
    Heartbeat::Stall stall;
    std::int64_t growth = 0;
    std::vector<std::pair<std::string, std::int64_t>> formats;
    bool popover = false, library = false, quickLook = false;
    // Empty when the inspector got neither a website nor a failure before the deadline.
    std::optional<double> previewMs;  // links: to the preview's answer
};

class Bench {
public:
    Bench(Program& program, QString ownerPath) : p_(program), owner_(std::move(ownerPath)) {}

    // Takes one copy through capture, popover, library and Quick Look in turn, naming each phase
    // to the heartbeat so the longest stall can be traced to a surface. Each wait turns the event
    // loop instead of blocking it, so the gaps measured are the program's own work.
    Measured run(const Copy& copy, const QByteArray& bytes, const fs::path& scratch) {
        Measured m;
        const fs::path file = scratch / "copy.bin";
        {
            // The block closes the file, and so flushes it, before the owner process opens it.
            QFile out(QString::fromStdString(file.string()));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
        // A capture is recognised by an id that was not there before, so each copy needs content
        // that makes a new clip.
        std::set<std::int64_t> known;
        for (const Clip& clip : p_.controller->recentClips()) known.insert(clip.id);
        const std::int64_t before = folderBytes(p_.vault);

        // Started before the owner is launched, so the reading and storing of the copy fall inside
        // the measured time.
        heartbeat_.start();
        heartbeat_.phase("capture");
        // The owner before it gives up when this one takes the clipboard.
        auto owner = std::make_unique<QProcess>();
        owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner->start(owner_, {QString::fromLatin1(copy.how), QString::fromStdString(file.string())});
        // The process has to outlive this call, since it serves the clipboard's data on request,
        // and destroying a QProcess kills its process. It is stored before the wait, so
        // endCopies() also reaches it when the capture fails.
        owners_.push_back(std::move(owner));
        std::optional<Clip> stored;
        m.captured = spinUntil(
            [&] {
                for (const Clip& clip : p_.controller->recentClips()) {
                    if (!known.contains(clip.id)) stored = clip;
                }
                return stored.has_value();
            },
            captureDeadlineMs);
        if (!m.captured) {
            heartbeat_.stop();
            return m;
        }
        const Clip clip = *stored;

        heartbeat_.phase("popover");
        {
            // Built anew for each copy, so its construction counts towards the stall, and
            // destroyed at the end of the block before the library is shown.
            TovraMenuView popover(MenuViewServices{*p_.controller, p_.services.chrome().preferences,
                                                   p_.services.chrome().windowSystem, p_.services.clock(),
                                                   clipThumbnails(p_.clipViews->context())},
                                  PopoverActions{});
            popover.show();
            m.popover = spinUntil(
                [&] {
                    // There is no row until the list has taken in the new clip, so a null here
                    // means wait on, not failure.
                    ClipRowView* row = popover.list()->rowFor(clip.id);
                    if (!row) return false;
                    if (!copy.picture) return true;
                    const auto* thumbnail = row->findChild<ClipThumbnail*>();
                    return thumbnail && thumbnail->loader().image().has_value();
                },
                showDeadlineMs);
            popover.hide();
        }

        heartbeat_.phase("library");
        // Built by the first captured copy and kept for the later ones. That is normally the
        // unmeasured warm-up, so the window's first build stays out of the figures.
        if (!library_) library_ = std::make_unique<LibraryWindowController>(
                           LibraryServices{*p_.controller, p_.services.settings(), p_.services.toasts(),
                                           p_.clipViews->context(), nullptr, {}});
        library_->show();
        LibraryWindow& window = *library_->window();
        QElapsedTimer previewClock;
        // Starts before the clip is listed and selected, so the preview's time includes those
        // steps and errs on the long side.
        previewClock.start();
        // The selection needs the clip in the window's list first. A time-out is not checked here,
        // because the inspector's wait below then decides the result.
        spinUntil([&] {
            const auto& clips = window.state().clips();
            return std::any_of(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == clip.id; });
        }, showDeadlineMs);
        window.state().setSelected({clip.id});
        ClipInspector& inspector = window.inspector();
        m.library = spinUntil(
            [&] {
                // The inspector can still show the previous copy's clip, whose image or website
                // would otherwise pass for this one's.
                if (!inspector.clip() || inspector.clip()->id != clip.id) return false;
                if (copy.picture) return inspector.image().has_value();
                // A failed preview counts as an answer too: the figure asks how soon the page
                // stops waiting, not whether the preview succeeded.
                if (copy.link) return inspector.website().has_value() || inspector.previewFailed();
                return true;
            },
            showDeadlineMs);
        if (copy.link && m.library) m.previewMs = static_cast<double>(previewClock.elapsed());

        heartbeat_.phase("Quick Look");
        PanelQuickLookCenter& quickLook = p_.clipViews->quickLook();
        quickLook.show(clip);
        m.quickLook = spinUntil(
            [&] {
                if (!quickLook.isOpen() || !quickLook.view()) return false;
                const auto content = quickLook.view()->content();
                // A picture must arrive as a picture; for other clips, content of whatever kind
                // past loading will do.
                return copy.picture ? content == QuickLookView::Content::picture
                                    : content != QuickLookView::Content::loading;
            },
            showDeadlineMs);
        quickLook.hide();

        heartbeat_.phase("after");
        // The condition stays false, so this turns the event loop for the full 300 ms and lets
        // late work reach both the stall and the growth.
        spinUntil([] { return false; }, 300);
        heartbeat_.stop();
        m.stall = heartbeat_.longest();
        // Walking the folder and reading the database block this thread, so both wait until the
        // heartbeat has stopped.
        m.growth = folderBytes(p_.vault) - before;
        m.formats = storedFormats(p_.vault, clip.id);
        return m;
    }

    // Opens the gallery's Widgets page over the colour clips, then moves the pointer along the palette.
    void widgets(const Heartbeat::Stall& reference) {
        // Measures twice with the same heartbeat, first the opening and then the hovering, so the
        // two stalls are reported apart.
        auto gallery = makeGalleryOwner(*p_.controller, p_.services.settings(), p_.services.toasts(),
                                        p_.clipViews->context(),
                                        {p_.services.onboarding().keyboard, p_.services.onboarding().screenshots});
        heartbeat_.start();
        heartbeat_.phase("opening the gallery");
        gallery->show(nullptr, false);
        // Without a panel or a view, `opened` becomes false, the later steps are skipped and both
        // figures read "never shown".
        GalleryView* view = gallery->panel() ? gallery->panel()->findChild<GalleryView*>() : nullptr;
        bool opened = view && spinUntil([&] { return !view->state().allClips().empty(); }, showDeadlineMs);
        WidgetsBento* bento = nullptr;
        if (opened) {
            heartbeat_.phase("opening Widgets");
            view->state().select(GallerySelection::widgets());
            opened = spinUntil(
                [&] {
                    // The cast gives null until the Widgets page exists, so the wait covers its
                    // creation as well as its settling and its reveal.
                    bento = qobject_cast<WidgetsBento*>(view->widgetsPage());
                    return bento && bento->settled() && bento->revealed();
                },
                showDeadlineMs);
        }
        heartbeat_.stop();
        const Heartbeat::Stall opening = heartbeat_.longest();
        const int chips = bento ? static_cast<int>(bento->palette().clips().size()) : 0;

        Heartbeat::Stall hovering;
        if (opened) {
            // The pointer along the palette, a chip at a time, 60 pixels a wheel notch further.
            PaletteStrip& palette = bento->palette();
            heartbeat_.start();
            heartbeat_.phase("hovering the chips");
            for (int step = 0; step < 40; ++step) {
                // Ten stops half a chip apart, from half a chip width to five widths, then the
                // strip scrolls by 600 pixels and the stops begin again; 40 steps make four such
                // rounds.
                const QPoint at(SwatchChip::frame().width() / 2 + (step % 10) * SwatchChip::frame().width() / 2,
                                SwatchChip::frame().height() / 3);
                // Sent straight to the viewport, so the result does not depend on where the X
                // server's pointer is. The global position is derived from the same point to keep
                // the two in agreement.
                QMouseEvent move(QEvent::MouseMove, at, palette.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(palette.viewport(), &move);
                if (step % 10 == 9) palette.horizontalScrollBar()->setValue(palette.horizontalScrollBar()->value() + 600);
                // Turns the event loop for about a frame between moves, so that repaints and
                // heartbeats can run; without it the 40 moves would be one long stall.
                spinUntil([] { return false; }, 16);
            }
            // Work that the last moves set off still belongs to the hovering, so the heartbeat
            // runs on until the page settles.
            spinUntil([&] { return bento->settled(); }, showDeadlineMs);
            heartbeat_.stop();
            hovering = heartbeat_.longest();
        }
        gallery->hide();
        spinUntil([] { return false; }, 100);

        std::printf("widgets: %d chips in the palette; opening stalled longest in \"%s\", hovering in \"%s\"\n", chips,
                    opening.where.c_str(), hovering.where.c_str());
        const std::string widgets = "Widgets over " + std::to_string(colourClips) + " colour clips";
        figure(widgets + ": longest UI-thread stall opening it", opened ? std::optional(opening) : std::nullopt, reference);
        figure(widgets + ": longest UI-thread stall moving the pointer along its palette",
               opened ? std::optional(hovering) : std::nullopt, reference);
    }

    // Ends the owner still holding the clipboard (the others ended as the next copy came).
    void endCopies() {
        for (auto& owner : owners_) {
            if (owner->state() == QProcess::NotRunning) continue;
            // Asks the process to end and gives it five seconds. One still running after that is
            // killed when the list is cleared.
            owner->terminate();
            spinUntil([&] { return owner->state() == QProcess::NotRunning; }, 5000);
        }
        owners_.clear();
    }

    // Prints one line of fields parted by bars: what, measured, reference, ratio, target, verdict.
    // A stall of 30 ms against a reference of 10 ms gives 3.00 and yes, as the verdict looks at
    // the 50 ms target and not at the ratio.
    static void figure(const std::string& what, const std::optional<Heartbeat::Stall>& stall,
                       const Heartbeat::Stall& reference) {
        if (!stall) {
            std::printf("FIGURE|%s|never shown|one-line text %.1f ms|-|<= %.0f ms|NO\n", what.c_str(), reference.ms,
                        stallTargetMs);
            return;
        }
        std::printf("FIGURE|%s|%.1f ms (its CPU %.1f ms)|one-line text %.1f ms|%.2f|<= %.0f ms|%s\n", what.c_str(),
                    stall->ms, stall->cpuMs, reference.ms, reference.ms > 0 ? stall->ms / reference.ms : 0,
                    stallTargetMs, stall->ms <= stallTargetMs ? "yes" : "NO");
    }

private:
    Program& p_;
    QString owner_;
    // Shared by run() and widgets(); each stops it before reading its longest stall.
    Heartbeat heartbeat_;
    std::unique_ptr<LibraryWindowController> library_;
    std::vector<std::unique_ptr<QProcess>> owners_;
};

void report(const Copy& copy, const Measured& m, const Heartbeat::Stall& reference) {
    const std::string name = "hostile copy: " + copy.name;
    if (!m.captured) {
        std::printf("FIGURE|%s: captured|never|-|-|captured|NO\n", name.c_str());
        return;
    }
    std::printf("%s: longest stall in \"%s\"; stored formats:", copy.name.c_str(), m.stall.where.c_str());
    for (const auto& [uti, bytes] : m.formats) std::printf(" %s %.2f MB", uti.c_str(), megabytes(bytes));
    std::printf("\n");
    Bench::figure(name + ", longest UI-thread stall (copied to shown)", m.stall, reference);
    const std::int64_t largest = m.formats.empty() ? 0 : m.formats.front().second;
    // Growth of 11 MB for a largest format of 10 MB gives 1.10 and passes; 12.5 MB gives 1.25 and
    // does not. The test on `largest` avoids dividing by zero.
    const double ratio = largest > 0 ? static_cast<double>(m.growth) / static_cast<double>(largest) : 0;
    if (copy.picture) {
        std::printf("FIGURE|%s, vault growth|%.2f MB|largest stored format %.2f MB|%.2f|<= %.1fx|%s\n", name.c_str(),
                    megabytes(m.growth), megabytes(largest), ratio, growthTarget, ratio <= growthTarget ? "yes" : "NO");
        const auto yes = [](bool shown) { return shown ? "yes" : "NO"; };
        std::printf("FIGURE|%s, picture shown|popover %s, library %s, Quick Look %s|-|-|all three|%s\n", name.c_str(),
                    yes(m.popover), yes(m.library), yes(m.quickLook), yes(m.popover && m.library && m.quickLook));
    } else {
        std::printf("FIGURE|%s, vault growth|%.2f MB|largest stored format %.2f MB|%.2f|-|-\n", name.c_str(),
                    megabytes(m.growth), megabytes(largest), ratio);
    }
    if (copy.link) {
        // Well below showDeadlineMs, so an answer that comes after 6 s is still timed and printed
        // with NO, while "never" is left for one that misses the 30 s wait.
        const double budget = 6000;
        if (m.previewMs) {
            std::printf("FIGURE|%s, its preview answered|%.0f ms|the page's time-out %.0f ms|%.2f|<= %.0f ms|%s\n",
                        name.c_str(), *m.previewMs, budget, *m.previewMs / budget, budget,
                        *m.previewMs <= budget ? "yes" : "NO");
        } else {
            std::printf("FIGURE|%s, its preview answered|never|the page's time-out %.0f ms|-|<= %.0f ms|NO\n",
                        name.c_str(), budget, budget);
        }
    }
}

int run(const fs::path& home, const QString& owner) {
    const std::shared_ptr<X11Connection> x11 = X11Connection::open("xcb");
    if (!x11) {
        std::fprintf(stderr, "hostile copies: no X server (run it under scripts/run-x11.sh)\n");
        return 1;
    }
    // The server and the network are declared before the program and so destroyed after it, since
    // the program's views hold a pointer to the network.
    test::LoopbackServer server;
    const QByteArray page = metaPage();
    // Each request gets the same page with status 200, whatever was asked. The handler holds its
    // own copy of the page.
    server.respond([page](QTcpSocket& socket, const QByteArray&) { test::LoopbackServer::answer(socket, 200, page); });
    test::LoopbackNetworkAccess network(server.port(), NetworkAccess::Timeouts{});

    Program program(home, x11, network);
    auto unlocked = program.controller->unlockAndStart();
    // Unlocking finishes in the background while the event loop turns here. A finished unlock is
    // not enough: the controller must also be capturing, or no copy would be seen.
    if (!spinUntil([&] { return unlocked.isFinished(); }, 120000) || !program.controller->isCapturing()) {
        std::fprintf(stderr, "hostile copies: the vault did not open: %s\n",
                     program.controller->status().toUtf8().constData());
        return 1;
    }
    Bench bench(program, owner);
    const fs::path scratch = home / "copies";
    fs::create_directories(scratch);
    // The first copy warms what any first copy meets (fonts, the windows' first build); the
    // second, a one-line text too, is the reference every stall is compared with.
    const QByteArray only = qgetenv("TOVRA_BENCH_ONLY");
    Heartbeat::Stall reference;
    int failed = 0;
    for (const Copy& copy : copies()) {
        const bool warming = copy.name == warmUp, referring = copy.name == referenceCopy;
        // The filter is a case-sensitive part of a copy's name: "HTML" keeps the three HTML
        // copies. The warm-up and the reference run regardless, because the other figures are
        // measured against them.
        if (!only.isEmpty() && !warming && !referring && copy.name.find(only.toStdString()) == std::string::npos) continue;
        const QByteArray bytes = copy.bytes();
        std::printf("copying %s (%.2f MB offered)…\n", copy.name.c_str(), megabytes(bytes.size()));
        std::fflush(stdout);
        const Measured measured = bench.run(copy, bytes, scratch);
        // Missed captures alone are counted, so a slow or unshown copy still ends in exit status
        // 0.
        if (!measured.captured) ++failed;
        if (warming) continue;
        if (referring) {
            reference = measured.stall;
            std::printf("the reference: longest stall %.1f ms (its CPU %.1f ms) in \"%s\"\n", reference.ms,
                        reference.cpuMs, reference.where.c_str());
            continue;
        }
        report(copy, measured, reference);
        std::fflush(stdout);
    }
    // Here the filter must be part of the word "Widgets", so "Widgets" or "Wid" runs this section
    // and "widgets" does not.
    if (only.isEmpty() || QByteArray("Widgets").contains(only)) bench.widgets(reference);
    bench.endCopies();
    program.controller->lock();
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The process id keeps runs going on at the same time apart; the removal below clears what an
    // earlier process with the same id may have left.
    const fs::path home = fs::temp_directory_path() / ("tovra-hostile-bench-" + std::to_string(::getpid()));
    fs::remove_all(home);
    for (const char* folder : {"data", "config", "cache"}) fs::create_directories(home / folder);
    // The program's own folders, as a fresh user's: the vault, its keys and the settings.
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // These must be set before QApplication and the program's services exist, since Qt takes its
    // standard folders and platform plugin from the environment. Set later, the run could read and
    // write the user's own folders.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((home / "cache").string()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::printf("seeding %d colour clips…\n", colourClips);
    seedColours(home / "data" / "Tovra", colourClips);

    // The block ends the application, after run() has already destroyed its windows and services,
    // so the vault is closed before its folder is removed.
    int status = 1;
    {
        QApplication app(argc, argv);
        QGuiApplication::setDesktopFileName(QStringLiteral("app.tovra"));
        Theme::applyTo(app);
        // The owner program is expected beside this one in the same folder.
        const QString owner = QCoreApplication::applicationDirPath() + QStringLiteral("/tovra_bench_clipboard_owner");
        status = run(home, owner);
    }
    fs::remove_all(home);
    std::printf("NOTE|hostile copies: in one process under Xvfb, the program's own Linux services, controller, clip views "
                "and surfaces (popover, library window, Quick Look, gallery) over a vault of %d colour clips; each copy "
                "made by another process owning the X11 clipboard; stall = longest gap of a 1 ms main-thread heartbeat "
                "from the copy to the clip shown in all three surfaces\n",
                colourClips);
    bench::printLoadAverage();
    return status;
}
