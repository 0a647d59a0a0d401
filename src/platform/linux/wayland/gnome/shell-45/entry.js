export default class FocusReporterExtension extends Extension {
    enable() {
        this._reporter = new FocusReporter();
        this._reporter.enable();
    }

    disable() {
        if (this._reporter)
            this._reporter.disable();
        this._reporter = null;
    }
}
