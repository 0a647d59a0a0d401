'use strict';

const {Gio, GLib, Shell} = imports.gi;
const Main = imports.ui.main;
