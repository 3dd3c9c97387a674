/*
 * Tests ObjectCacher's pool bookkeeping, Ref counting and PoolKey using FakeObject, a Cacheable
 * that owns no GL resource. FakeObject counts constructions and destructions in static counters
 * that are reset before each test. fetch_object reuses a pooled object with the same width, height
 * and attribute hash, or creates a new one. Objects go back through return_object, either directly
 * or through release_to when their count reaches zero. Objects still held at the end of a test are
 * deleted by the test itself.
 */
#include "engine/gl_objects/object_cacher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pooled kind without GL, so the pool's bookkeeping is tested on its own.
class FakeObject : public ae::Cacheable {
public:
    // The hash holds only format, so two attribute sets differ in key only when their formats
    // differ.
    struct Attributes final : ae::Cacheable::Attributes {
        int format = 1;
        ae::PoolKey::Values _get_hash() const override { return {format}; }
    };

    // Called by the pool. The static_cast requires the attributes pointer to be non-null and to
    // point at a FakeObject::Attributes.
    static FakeObject* create(int width, int height, ae::Cacheable::Attributes* attributes) {
        auto* object = new FakeObject(*static_cast<Attributes*>(attributes));
        object->_width = width;
        object->_height = height;
        ++s_created;
        return object;
    }
    // Counting destructions lets tests tell a delete apart from pooling.
    ~FakeObject() override { ++s_destroyed; }

    // What a kind's release(true) does: at count 0 the object goes back to its pool.
    template <typename Pool>
    void release_to(Pool& pool) {
        if (--_reference_count == 0) pool.return_object(this);
    }

    // Returns the flag the non-cacheable test clears, so return_object can be made to refuse the
    // object.
    bool need_be_cached() override { return cacheable; }
    // The interface hands out a non-const pointer from a const method, hence the const_cast.
    ae::Cacheable::Attributes* get_attributes() const override { return const_cast<Attributes*>(&_attributes); }

    bool cacheable = true;
    static int s_created;
    static int s_destroyed;

private:
    explicit FakeObject(const Attributes& attributes) : _attributes(attributes) {}
    Attributes _attributes;
};
int FakeObject::s_created = 0;
int FakeObject::s_destroyed = 0;

using Pool = ae::ObjectCacher<FakeObject, FakeObject::Attributes>;

class ObjectCacherTest : public ::testing::Test {
protected:
    // The counters are static and would otherwise carry over from earlier tests.
    void SetUp() override { FakeObject::s_created = FakeObject::s_destroyed = 0; }
    Pool pool;
    FakeObject::Attributes attributes;
};

TEST_F(ObjectCacherTest, ReturnedObjectComesBackWithCountOne) {
    FakeObject* first = pool.fetch_object(720, 1280, &attributes);
    EXPECT_EQ(first->get_reference_count(), 1);
    // Retaining first means the next release_to only drops the count to 1, so nothing is pooled
    // yet.
    first->retain();
    first->release_to(pool);
    EXPECT_EQ(pool.pooled_count(720, 1280, &attributes), 0);
    first->release_to(pool);
    ASSERT_EQ(first->get_reference_count(), 0);
    EXPECT_EQ(pool.pooled_count(720, 1280, &attributes), 1);

    FakeObject* again = pool.fetch_object(720, 1280, &attributes);
    EXPECT_EQ(again, first);
    // Fetching from the pool restores the count to 1.
    EXPECT_EQ(again->get_reference_count(), 1);
    EXPECT_EQ(pool.pooled_count(720, 1280, &attributes), 0);
    EXPECT_EQ(FakeObject::s_created, 1);
    delete again;
}

TEST_F(ObjectCacherTest, OverReleasedObjectIsNeitherDeletedNorPooledAgain) {
    FakeObject* object = pool.fetch_object(8, 8, &attributes);
    object->release_to(pool);
    // The plain release drops the count from 0 to -1. It deletes only at zero, so the pooled
    // object survives and stays filed.
    object->release();  // count -1 while it sits in the pool
    EXPECT_EQ(object->get_reference_count(), -1);
    EXPECT_EQ(FakeObject::s_destroyed, 0);
    EXPECT_EQ(pool.size(), 1u);
}

// Pooled objects come back last-in first-out; once the pool is empty, fetch creates a new object,
// making 3 creations in all.
TEST_F(ObjectCacherTest, LastReturnedIsFetchedFirstThenANewOneIsMade) {
    FakeObject* a = pool.fetch_object(4, 4, &attributes);
    FakeObject* b = pool.fetch_object(4, 4, &attributes);
    pool.return_object(a);
    pool.return_object(b);
    EXPECT_EQ(pool.fetch_object(4, 4, &attributes), b);
    EXPECT_EQ(pool.fetch_object(4, 4, &attributes), a);
    FakeObject* c = pool.fetch_object(4, 4, &attributes);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(FakeObject::s_created, 3);
    delete a;
    delete b;
    delete c;
}

TEST_F(ObjectCacherTest, KeysSeparateSizesAndAttributes) {
    FakeObject* portrait = pool.fetch_object(720, 1280, &attributes);
    pool.return_object(portrait);
    FakeObject* landscape = pool.fetch_object(1280, 720, &attributes);
    EXPECT_NE(landscape, portrait);
    FakeObject::Attributes other;
    other.format = 2;
    FakeObject* other_format = pool.fetch_object(720, 1280, &other);
    EXPECT_NE(other_format, portrait);
    // Only the original key holds the pooled portrait; a different size or format each created a
    // new object.
    EXPECT_EQ(pool.pooled_count(720, 1280, &attributes), 1);
    delete landscape;
    delete other_format;
}

TEST_F(ObjectCacherTest, NullAndNonCacheableAreNotFiled) {
    EXPECT_FALSE(pool.return_object(nullptr));
    FakeObject* object = pool.fetch_object(2, 2, &attributes);
    object->cacheable = false;
    // A non-cacheable object is deleted instead of filed, which the destruction count shows.
    EXPECT_FALSE(pool.return_object(object));
    EXPECT_EQ(FakeObject::s_destroyed, 1);
    EXPECT_EQ(pool.size(), 0u);
}

TEST_F(ObjectCacherTest, PurgeDeletesEverythingAndLaterFetchesCreate) {
    // Purging an empty pool still reports success.
    EXPECT_TRUE(pool.purge_cache());
    pool.return_object(pool.fetch_object(2, 2, &attributes));
    pool.return_object(pool.fetch_object(3, 3, &attributes));
    EXPECT_TRUE(pool.purge_cache());
    EXPECT_EQ(FakeObject::s_destroyed, 2);
    delete pool.fetch_object(2, 2, &attributes);
    // Two were created before the purge; the fetch after it makes a third.
    EXPECT_EQ(FakeObject::s_created, 3);
}

TEST(RefTest, CountsUsersAndDeletesAtZero) {
    struct Counted : ae::Ref {
        explicit Counted(bool* destroyed) : destroyed(destroyed) {}
        ~Counted() override { *destroyed = true; }
        bool* destroyed;
    };
    bool destroyed = false;
    auto* object = new Counted(&destroyed);
    // A new Ref starts at a count of 1, so a single release deletes it.
    EXPECT_EQ(object->get_reference_count(), 1);
    object->retain();
    object->release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->get_reference_count(), 1);
    object->release();
    EXPECT_TRUE(destroyed);
}

TEST(PoolKeyTest, CarriesSizeAndHash) {
    FakeObject::Attributes attributes;
    // The key holds width, height and the attributes' hash values, here just the default format 1.
    EXPECT_EQ(ae::Cacheable::pool_key(0, 0, attributes), (ae::PoolKey{0, 0, {1}}));
    EXPECT_EQ(ae::Cacheable::pool_key(720, 1280, attributes), (ae::PoolKey{720, 1280, {1}}));
}

TEST(PoolKeyTest, EveryFieldSeparatesKeysAndEqualKeysHashAlike) {
    const ae::PoolKey base{720, 1280, {1, 2, 3, 4, 5, 6, 7, 8}};
    ae::PoolKey::Hash hash;
    EXPECT_EQ(hash(base), hash(ae::PoolKey(base)));
    std::vector<ae::PoolKey> others(10, base);
    others[0].width = 1280;
    others[1].height = 720;
    // Base slots hold 1 to 8, so zeroing any single slot changes it; with the width and height
    // cases, each of the ten fields is tested for separating keys.
    for (size_t slot = 0; slot < 8; ++slot) others[slot + 2].values[slot] = 0;
    for (const ae::PoolKey& other : others) EXPECT_NE(other, base);
}

}  // namespace
