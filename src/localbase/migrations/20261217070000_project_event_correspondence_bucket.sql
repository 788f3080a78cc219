-- Correspondence PDFs of a project (delay letters, notices, completion and hand-over documents), in
-- one private bucket whose first path segment is the project id: "<project>/<folder>/<file>".
-- Members who see the project read them; members who may edit it add and remove them. Objects are
-- never replaced.

insert into storage.buckets (id, name, public)
values ('project-event-correspondence', 'project-event-correspondence', false)
on conflict (id) do nothing;

-- The project a correspondence object belongs to, when its name has the form above; else none.
create or replace function app_private.correspondence_project(p_name text) returns uuid
language sql immutable
set search_path = ''
as $$
  select case
    when p_name ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[^/]+/[^/]+$'
         and split_part(p_name, '/', 2) not in ('.', '..') and split_part(p_name, '/', 3) not in ('.', '..')
      then split_part(p_name, '/', 1)::uuid
  end
$$;
revoke all on function app_private.correspondence_project(text) from public, anon;
grant execute on function app_private.correspondence_project(text) to authenticated, service_role;

create policy correspondence_select on storage.objects for select to authenticated
  using (bucket_id = 'project-event-correspondence'
         and public.can_access_project(app_private.correspondence_project(name), 'view'));
create policy correspondence_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'project-event-correspondence'
              and public.can_access_project(app_private.correspondence_project(name), 'edit'));
create policy correspondence_delete on storage.objects for delete to authenticated
  using (bucket_id = 'project-event-correspondence'
         and public.can_access_project(app_private.correspondence_project(name), 'edit'));
