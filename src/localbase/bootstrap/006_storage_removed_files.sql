-- The bytes of a stored object follow its row: every deleted row, whoever deletes it (a request, a
-- cascade from a project or record, an emptied bucket), leaves its name in this queue in the same
-- transaction, and the gateway removes the files named there once the deletion is committed (it is
-- told by NOTIFY, and looks again when it starts). A name stored again meanwhile keeps its new bytes.

create table storage.removed_objects (
  id bigint generated always as identity primary key,
  bucket_id text not null,
  name text not null,
  removed_at timestamptz not null default now()
);
revoke all on storage.removed_objects from public, anon, authenticated, service_role;

create or replace function storage.queue_removed_object() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  insert into storage.removed_objects (bucket_id, name) values (old.bucket_id, old.name);
  perform pg_catalog.pg_notify('localbase_removed_objects', '');
  return null;
end
$$;
revoke all on function storage.queue_removed_object() from public, anon, authenticated, service_role;

create trigger queue_removed_object after delete on storage.objects
  for each row execute function storage.queue_removed_object();
