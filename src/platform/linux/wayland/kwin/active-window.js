// Tells Pallamo which window is active: once at load, at every activation and whenever the
// active window's caption changes. Written for KWin 5 and 6, whose workspace names differ.
var service = "@PALLAMO_SERVICE@";
var path = "/app/pallamo/Pallamo/KWinActiveWindow";
var iface = "app.pallamo.Pallamo.KWinActiveWindow";
var followed = null;

function text(value) {
    return value === undefined || value === null ? "" : String(value);
}

// Whole numbers go over D-Bus as integers; anything else (absent on Wayland windows) as 0.
function count(value) {
    var number = Number(value);
    return isFinite(number) && number > 0 && number <= 4294967295 ? Math.floor(number) : 0;
}

function report(window) {
    if (!window) {
        callDBus(service, path, iface, "ReportNone");
        return;
    }
    // Panels, the desktop, popups and notifications are the shell's, not an application's.
    var application = !!(window.normalWindow || window.dialog || window.utility);
    callDBus(service, path, iface, "Report", text(window.caption), text(window.resourceClass),
        text(window.resourceName), text(window.desktopFileName), count(window.pid), count(window.windowId),
        application);
}

function reportFollowed() {
    report(followed);
}

function follow(window) {
    if (followed) {
        try {
            followed.captionChanged.disconnect(reportFollowed);
        } catch (error) {
            // The window is already gone.
        }
    }
    followed = window || null;
    if (followed) {
        try {
            followed.captionChanged.connect(reportFollowed);
        } catch (error) {
            // A window without a caption signal is still reported once.
        }
    }
    report(followed);
}

if (workspace.windowActivated !== undefined) {
    workspace.windowActivated.connect(follow);
    follow(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(follow);
    follow(workspace.activeClient);
}
