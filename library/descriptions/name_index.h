// Finding a directory's entries by name, as the description file's lines
// name them.
#ifndef KESTRA_LIBRARY_NAME_INDEX_H_
#define KESTRA_LIBRARY_NAME_INDEX_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

/// Tells whether the name at index a comes before the one at index b in
/// list order, for names that are not given in that order.
using ListOrder = std::function<bool(int32_t a, int32_t b)>;

/// An index of names (a directory's entries in list order) for finding
/// the one a description file's line names. The names must not change
/// while the index is in use, and must differ from each other, as a
/// directory's entries do.
class NameIndex {
 public:
  /// An index of nothing, which finds nothing.
  NameIndex() = default;
  /// An index of names. A file written by a save names the entries in list
  /// order, so the few names after the one found last are tried first. A
  /// short list is then searched in order; for a long one the tables by
  /// exact names and by names without regard to case are made together on
  /// the first look-up that needs them. Names in another order come with
  /// order, which tells list order until ForgetOrder.
  explicit NameIndex(const std::vector<std::string>* names, const ListOrder* order = nullptr);

  /// The index of the name that is name exactly; else of the first one in
  /// list order that equals name without regard to the case of A-Z; else
  /// -1.
  int32_t Find(std::string_view name) { return Find(name, true); }
  /// The index of the name that is name exactly, else -1.
  int32_t FindExact(std::string_view name) { return Find(name, false); }

  /// Lets go of the order given: look-ups without regard to case that
  /// come after it and make the tables take the names' own order.
  void ForgetOrder() { order_ = nullptr; }

 private:
  // A name's index (-1 in a free slot) and bits of its hash that the slot
  // does not tell, so that most other names are passed over without a
  // look at them.
  struct Slot {
    int32_t index = -1;
    uint32_t check = 0;
  };
  using Table = std::vector<Slot>;
  int32_t Find(std::string_view name, bool caseless);
  void Build();
  void Insert(Table* table, int32_t index, bool caseless) const;
  int32_t Lookup(const Table& table, bool caseless, std::string_view name) const;
  // The first name in list order that is name (without regard to the case
  // of A-Z when caseless), or -1.
  int32_t SearchInOrder(bool caseless, std::string_view name) const;
  // The name that is name exactly, tried from the one after the name
  // found last on, round to it; or -1.
  int32_t SearchOnward(std::string_view name) const;
  int32_t Count() const { return names_ ? int32_t(names_->size()) : 0; }

  // Whether the name at index a goes before the one at b among names that
  // are the same without regard to case.
  bool Before(int32_t a, int32_t b) const { return order_ != nullptr ? (*order_)(a, b) : a < b; }

  const std::vector<std::string>* names_ = nullptr;
  const ListOrder* order_ = nullptr;
  size_t mask_ = 0;
  int32_t last_ = -1;  // the name found last, or -1
  bool built_ = false;
  Table exact_;
  Table caseless_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_NAME_INDEX_H_
