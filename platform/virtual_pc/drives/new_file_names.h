#pragma once
// The host name a file gets when this program makes it (a create, or a
// rename onto a free name) under a DOS name that no host file answers.
// DOS sees names in one case only, so the name that the program spells is
// no host name: a file rewritten by an erase and a rename keeps the exact
// host name of the file erased under that DOS name in that directory, and
// any other new file on a mapped drive gets the name in capitals, as DOS
// and its emulators write it. On the host's own drive, where host paths
// stand as they are, it gets the name as spelled. Knows no host: both
// hosts' drives keep one, each in its own text type (std::string names on
// Linux, std::wstring on Windows).
#include <vector>

// The name with its ASCII letters in capitals; other characters stay.
template <typename Text>
Text InCapitals(Text name)
{
    for (auto& ch : name)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<typename Text::value_type>(ch - 'a' + 'A');
    return name;
}

// Whether two names are one name to DOS.
template <typename Text>
bool SameDosName(const Text& a, const Text& b)
{
    return InCapitals(a) == InCapitals(b);
}

template <typename Text>
class NewFileNames {
public:
    // The program erased the host entry `entry` of `directory`.
    void NoteErased(const Text& directory, const Text& entry)
    {
        for (Erased& erased : erased_) {
            if (erased.directory == directory && SameDosName(erased.entry, entry)) {
                erased.entry = entry;
                return;
            }
        }
        erased_.push_back(Erased{directory, entry});
    }

    // The host entry erased from `directory` under the DOS name `name`;
    // empty when the program erased none.
    Text ErasedAs(const Text& directory, const Text& name) const
    {
        for (const Erased& erased : erased_)
            if (erased.directory == directory && SameDosName(erased.entry, name))
                return erased.entry;
        return Text();
    }

    // The host entry a new file under the DOS name `name` gets in
    // `directory`, on a mapped drive or on the host's own.
    Text NewEntry(const Text& directory, const Text& name, bool mappedDrive) const
    {
        const Text erased = ErasedAs(directory, name);
        if (!erased.empty())
            return erased;
        return mappedDrive ? InCapitals(name) : name;
    }

private:
    struct Erased {
        Text directory;
        Text entry;
    };
    std::vector<Erased> erased_;
};
