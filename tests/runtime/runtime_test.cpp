#include <gtest/gtest.h>

#include <cstring>

#include "abi_host.hpp"

namespace skarnel::testing {
namespace {

bool Same(const skarnel_guid& a, const skarnel_guid& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

skarnel_class_object* ClassObject() {
  void* p = nullptr;
  EXPECT_EQ(skarnel_get_class_object(&SKARNEL_CLSID_CLSDECRYPTION, &SKARNEL_IID_CLASS_OBJECT, &p),
            SKARNEL_OK);
  return static_cast<skarnel_class_object*>(p);
}

TEST(Runtime, RegistrationMakesTheClassKnownUntilUnregistered) {
  ASSERT_EQ(skarnel_unregister_server(), SKARNEL_OK);
  skarnel_class_info info{};
  EXPECT_EQ(skarnel_find_class(SKARNEL_PROG_ID, &info), SKARNEL_E_CLASS_NOT_REGISTERED);
  void* p = &info;
  EXPECT_EQ(skarnel_create_object(SKARNEL_PROG_ID, &SKARNEL_IID_CLSDECRYPTION, &p),
            SKARNEL_E_CLASS_NOT_REGISTERED);
  EXPECT_EQ(p, nullptr);

  ASSERT_EQ(skarnel_register_server(), SKARNEL_OK);
  ASSERT_EQ(skarnel_register_server(), SKARNEL_OK);
  for (const char* id : {"Skarnel.clsDecryption", "SKARNEL.CLSDECRYPTION"}) {
    ASSERT_EQ(skarnel_find_class(id, &info), SKARNEL_OK) << id;
    EXPECT_TRUE(Same(info.clsid, SKARNEL_CLSID_CLSDECRYPTION));
    EXPECT_STREQ(info.prog_id, "Skarnel.clsDecryption");
    EXPECT_STREQ(info.type_library, "Skarnel");
  }

  ASSERT_EQ(skarnel_unregister_server(), SKARNEL_OK);
  EXPECT_EQ(skarnel_unregister_server(), SKARNEL_OK);
  EXPECT_EQ(skarnel_find_class(SKARNEL_PROG_ID, &info), SKARNEL_E_CLASS_NOT_REGISTERED);
  skarnel_register_server();
}

TEST(Runtime, UnknownIdentifierIsAClearError) {
  ASSERT_EQ(skarnel_register_server(), SKARNEL_OK);
  void* p = nullptr;
  EXPECT_EQ(skarnel_create_object("Skarnel.clsEncryption", &SKARNEL_IID_CLSDECRYPTION, &p),
            SKARNEL_E_CLASS_NOT_REGISTERED);
  Error e = TakeError();
  EXPECT_EQ(e.result, SKARNEL_E_CLASS_NOT_REGISTERED);
  EXPECT_EQ(e.number, 429);
  EXPECT_NE(e.description.find(u"Skarnel.clsEncryption"), std::u16string::npos);
  EXPECT_EQ(skarnel_create_object(nullptr, &SKARNEL_IID_CLSDECRYPTION, &p),
            SKARNEL_E_INVALID_POINTER);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_OK);
}

TEST(Runtime, ObjectsByIdentifierStartInTheirStateAtCreationAndAreIndependent) {
  Object a, b;
  ASSERT_NE(a.self(), b.self());
  ASSERT_EQ(a.t().set_cse(a.self(), 2), SKARNEL_OK);
  ASSERT_EQ(a.t().set_KesmoReturnValue(a.self(), 5), SKARNEL_OK);
  skarnel_integer value = -1, cse = -1;
  skarnel_boolean abort = -1;
  Str text;
  ASSERT_EQ(b.t().get_KesmoReturnValue(b.self(), &value), SKARNEL_OK);
  ASSERT_EQ(b.t().get_KesmoReturnString(b.self(), text.out()), SKARNEL_OK);
  ASSERT_EQ(b.t().get_AbortKesmoRun(b.self(), &abort), SKARNEL_OK);
  ASSERT_EQ(b.t().get_cse(b.self(), &cse), SKARNEL_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(text.text(), u"");
  EXPECT_EQ(abort, 0);
  EXPECT_EQ(cse, 0);
}

TEST(Runtime, CanUnloadExactlyWhenNoObjectAndNoClassObjectIsAlive) {
  ASSERT_EQ(skarnel_can_unload_now(), SKARNEL_OK);
  skarnel_class_object* factory = ClassObject();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_FALSE);

  void* p = nullptr;
  ASSERT_EQ(factory->table->create_instance(factory, &SKARNEL_IID_CLSDECRYPTION, &p), SKARNEL_OK);
  auto* object = static_cast<skarnel_self>(p);
  EXPECT_EQ(factory->table->release(factory), 0u);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_FALSE);

  EXPECT_EQ(object->table->add_ref(object), 2u);
  EXPECT_EQ(object->table->release(object), 1u);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_FALSE);
  EXPECT_EQ(object->table->release(object), 0u);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_OK);

  { Object by_identifier; }  // the run-time's own class object reference is dropped too
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_OK);
}

TEST(Runtime, InterfaceQueries) {
  Object o;
  for (const skarnel_guid* iid :
       {&SKARNEL_IID_BASE, &SKARNEL_IID_DISPATCH, &SKARNEL_IID_CLSDECRYPTION}) {
    void* p = nullptr;
    ASSERT_EQ(o.t().query_interface(o.self(), iid, &p), SKARNEL_OK);
    EXPECT_EQ(p, o.self());
    EXPECT_EQ(o.t().release(o.self()), 1u);
  }
  void* p = o.self();
  EXPECT_EQ(o.t().query_interface(o.self(), &SKARNEL_IID_CLASS_OBJECT, &p), SKARNEL_E_NO_INTERFACE);
  EXPECT_EQ(p, nullptr);

  skarnel_class_object* factory = ClassObject();
  ASSERT_EQ(factory->table->query_interface(factory, &SKARNEL_IID_BASE, &p), SKARNEL_OK);
  EXPECT_EQ(factory->table->release(factory), 1u);
  EXPECT_EQ(factory->table->query_interface(factory, &SKARNEL_IID_DISPATCH, &p),
            SKARNEL_E_NO_INTERFACE);
  EXPECT_EQ(factory->table->create_instance(factory, &SKARNEL_IID_CLASS_OBJECT, &p),
            SKARNEL_E_NO_INTERFACE);
  EXPECT_EQ(factory->table->release(factory), 0u);

  EXPECT_EQ(skarnel_get_class_object(&SKARNEL_IID_BASE, &SKARNEL_IID_CLASS_OBJECT, &p),
            SKARNEL_E_CLASS_NOT_AVAILABLE);
  EXPECT_EQ(skarnel_get_class_object(&SKARNEL_CLSID_CLSDECRYPTION, &SKARNEL_IID_DISPATCH, &p),
            SKARNEL_E_NO_INTERFACE);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_FALSE);  // `o` is still alive
}

TEST(Runtime, CallsOnReleasedObjectsAreRefused) {
  void* p = nullptr;
  ASSERT_EQ(skarnel_register_server(), SKARNEL_OK);
  ASSERT_EQ(skarnel_create_object(SKARNEL_PROG_ID, &SKARNEL_IID_CLSDECRYPTION, &p), SKARNEL_OK);
  auto* object = static_cast<skarnel_self>(p);
  const skarnel_clsDecryption_table& t = *object->table;
  ASSERT_EQ(t.release(object), 0u);

  skarnel_integer value = 0;
  EXPECT_EQ(t.get_KesmoReturnValue(object, &value), SKARNEL_E_RELEASED);
  Error e = TakeError();
  EXPECT_EQ(e.result, SKARNEL_E_RELEASED);
  EXPECT_FALSE(e.description.empty());
  std::int32_t id = 0;
  EXPECT_EQ(t.find_member(object, "cse", &id), SKARNEL_E_RELEASED);
  EXPECT_EQ(t.invoke(object, 104, SKARNEL_INVOKE_PROPERTY_GET, nullptr, 0, nullptr, nullptr),
            SKARNEL_E_RELEASED);
  EXPECT_EQ(t.add_ref(object), 0u);
  EXPECT_EQ(t.release(object), 0u);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_OK);

  EXPECT_EQ(t.get_cse(nullptr, &value), SKARNEL_E_INVALID_POINTER);

  skarnel_class_object* factory = ClassObject();
  ASSERT_EQ(factory->table->release(factory), 0u);
  EXPECT_EQ(factory->table->create_instance(factory, &SKARNEL_IID_CLSDECRYPTION, &p),
            SKARNEL_E_RELEASED);
  EXPECT_EQ(factory->table->release(factory), 0u);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_OK);
}

}  // namespace
}  // namespace skarnel::testing
