#include "platform/linux/shortcuts/X11GlobalKeyBackend.h"

struct X11GlobalKeyBackend::Private {
    std::map<QString, GlobalKeyState> states;
};

X11GlobalKeyBackend::X11GlobalKeyBackend(const QByteArray&, QObject* parent)
    : GlobalKeyBackend(parent)
    , d(std::make_unique<Private>())
{
}

X11GlobalKeyBackend::~X11GlobalKeyBackend() = default;

bool X11GlobalKeyBackend::isConnected() const { return false; }

void X11GlobalKeyBackend::bind(const std::vector<Binding>&) { }

GlobalKeyState X11GlobalKeyBackend::state(const QString&) const { return GlobalKeyState::unsupported; }

void X11GlobalKeyBackend::readEvents() { }

void X11GlobalKeyBackend::grabAll() { }
