#include "FakeShortcutsPortal.h"

FakeShortcutsPortal::FakeShortcutsPortal(QDBusConnection connection)
    : m_connection(std::move(connection))
{
}

#include "moc_FakeShortcutsPortal.cpp"
