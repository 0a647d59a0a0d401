// Reports the focused window to Pallamo over the Shell's session-bus connection.
// Every Shell call is guarded: a method a later Shell drops must not break the report.

const OBJECT_PATH = '/app/pallamo/Pallamo/FocusedWindow';
const INTERFACE_XML = `<node>
  <interface name="app.pallamo.Pallamo.FocusedWindow">
    <method name="Get"><arg type="s" direction="out" name="focus"/></method>
    <signal name="Changed"><arg type="s" name="focus"/></signal>
  </interface>
</node>`;
const TEXT_LIMIT = 1024;

function ask(target, method) {
    try {
        if (target && typeof target[method] === 'function')
            return target[method]();
    } catch (e) {
    }
    return null;
}

function text(value) {
    if (typeof value !== 'string')
        return '';
    let clipped = value.slice(0, TEXT_LIMIT);
    const last = clipped.charCodeAt(clipped.length - 1);
    if (last >= 0xd800 && last <= 0xdbff)
        clipped = clipped.slice(0, -1);
    return clipped;
}

function connectTo(target, signal, callback) {
    try {
        if (target && typeof target.connect === 'function')
            return [target, target.connect(signal, callback)];
    } catch (e) {
    }
    return null;
}

function disconnectFrom(connection) {
    if (!connection)
        return;
    try {
        connection[0].disconnect(connection[1]);
    } catch (e) {
    }
}

class FocusReporter {
    constructor() {
        this._exported = null;
        this._focusConnection = null;
        this._titleConnection = null;
        this._overviewConnections = [];
        this._lastSent = null;
    }

    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._focusConnection = connectTo(global.display, 'notify::focus-window', () => this._focusChanged());
        for (const signal of ['showing', 'hidden']) {
            const connection = connectTo(Main.overview, signal, () => this._send());
            if (connection)
                this._overviewConnections.push(connection);
        }
        this._focusChanged();
    }

    disable() {
        disconnectFrom(this._focusConnection);
        disconnectFrom(this._titleConnection);
        this._overviewConnections.forEach(disconnectFrom);
        this._focusConnection = null;
        this._titleConnection = null;
        this._overviewConnections = [];
        if (this._exported) {
            try {
                this._exported.unexport();
            } catch (e) {
            }
        }
        this._exported = null;
        this._lastSent = null;
    }

    Get() {
        return this._describe();
    }

    _focusChanged() {
        disconnectFrom(this._titleConnection);
        this._titleConnection = connectTo(ask(global.display, 'get_focus_window'), 'notify::title', () => this._send());
        this._send();
    }

    _send() {
        const focus = this._describe();
        if (!this._exported || focus === this._lastSent)
            return;
        this._lastSent = focus;
        try {
            this._exported.emit_signal('Changed', new GLib.Variant('(s)', [focus]));
        } catch (e) {
        }
    }

    _describe() {
        let overview = false;
        try {
            overview = Main.overview.visible === true;
        } catch (e) {
        }
        let window = null;
        try {
            window = this._window(ask(global.display, 'get_focus_window'));
        } catch (e) {
        }
        return JSON.stringify({overview, window});
    }

    _window(focused) {
        if (!focused)
            return null;
        const pid = ask(focused, 'get_pid');
        const clientType = ask(focused, 'get_client_type');
        let app = null;
        try {
            const tracker = Shell.WindowTracker.get_default();
            if (tracker && typeof tracker.get_window_app === 'function')
                app = tracker.get_window_app(focused);
        } catch (e) {
        }
        return {
            title: text(ask(focused, 'get_title')),
            wm_class: text(ask(focused, 'get_wm_class')),
            wm_class_instance: text(ask(focused, 'get_wm_class_instance')),
            sandboxed_app_id: text(ask(focused, 'get_sandboxed_app_id')),
            pid: Number.isInteger(pid) && pid > 0 ? pid : 0,
            client_type: clientType === 0 ? 'wayland' : clientType === 1 ? 'x11' : '',
            app_id: text(ask(app, 'get_id')),
            app_name: text(ask(app, 'get_name')),
        };
    }
}
