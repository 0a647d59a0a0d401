#pragma once

#include <QString>

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

// A map of texts whose copies share one map until one of them changes it. A captured
// event's metadata is written once by capture and then copied with the event many times
// a minute (the day's load, the draft, the projections); sharing makes those copies and
// the check that two copies are the same one step each. Reads see the map itself; every
// operation that may write first gives this copy a map of its own.
class SharedStringMap {
public:
    using Map = std::map<QString, QString>;
    using key_type = Map::key_type;
    using mapped_type = Map::mapped_type;
    using value_type = Map::value_type;
    using size_type = Map::size_type;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    SharedStringMap() = default;
    SharedStringMap(Map map) // NOLINT(google-explicit-constructor): a map stands for its shared form
        : m_map(map.empty() ? nullptr : std::make_shared<Map>(std::move(map)))
    {
    }
    SharedStringMap(std::initializer_list<value_type> entries)
        : SharedStringMap(Map(entries))
    {
    }

    const Map& map() const { return m_map ? *m_map : none(); }
    operator const Map&() const { return map(); } // NOLINT(google-explicit-constructor)

    // Whether both are copies of one map: then they are equal without looking.
    bool isSharedWith(const SharedStringMap& other) const { return m_map == other.m_map; }

    bool empty() const { return map().empty(); }
    size_type size() const { return map().size(); }
    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator cbegin() const { return map().begin(); }
    const_iterator cend() const { return map().end(); }
    const_iterator find(const key_type& key) const { return map().find(key); }
    size_type count(const key_type& key) const { return map().count(key); }
    bool contains(const key_type& key) const { return map().contains(key); }
    const mapped_type& at(const key_type& key) const { return map().at(key); }

    // This copy's own map, for writing.
    Map& edit()
    {
        if (!m_map)
            m_map = std::make_shared<Map>();
        else if (m_map.use_count() > 1)
            m_map = std::make_shared<Map>(*m_map);
        return *m_map;
    }
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    iterator find(const key_type& key) { return edit().find(key); }
    mapped_type& operator[](const key_type& key) { return edit()[key]; }
    size_type erase(const key_type& key) { return contains(key) ? edit().erase(key) : 0; }
    void clear() { m_map.reset(); }
    template <typename... Args>
    std::pair<iterator, bool> emplace(Args&&... args)
    {
        return edit().emplace(std::forward<Args>(args)...);
    }
    std::pair<iterator, bool> insert(const value_type& entry) { return edit().insert(entry); }
    template <typename V>
    std::pair<iterator, bool> insert_or_assign(const key_type& key, V&& value)
    {
        return edit().insert_or_assign(key, std::forward<V>(value));
    }

    friend bool operator==(const SharedStringMap& a, const SharedStringMap& b)
    {
        return a.isSharedWith(b) || a.map() == b.map();
    }
    friend bool operator==(const SharedStringMap& a, const Map& b) { return a.map() == b; }

private:
    static const Map& none()
    {
        static const Map empty;
        return empty;
    }

    std::shared_ptr<Map> m_map; // none while empty
};
