-- Client report packs: a set of issued PDFs that a member hands to the project's client behind one
-- share token. One row per pack, one row per PDF, and the PDFs in the public bucket
-- "client-report-packs" under "<project>/<token>/<report key>.pdf", so that the client downloads them
-- without signing in; the token in every path keeps the addresses unguessable. Members who may send
-- client links for the project read, write and delete packs; nobody updates one. Clients read a pack
-- only through client_report_pack_for_token.

-- 32 random bytes from the database's cryptographic generator, as hex. Security definer, since the
-- extensions' schema is not the callers'.
create or replace function app_private.new_client_report_pack_token() returns text
language sql volatile security definer
set search_path = ''
as $$
  select encode(extensions.gen_random_bytes(32), 'hex')
$$;
revoke all on function app_private.new_client_report_pack_token() from public, anon;
grant execute on function app_private.new_client_report_pack_token() to authenticated, service_role;

create table public.client_report_packs (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid not null,
  site_report_id text,
  title text,
  week_label text,
  selected_reports text[] not null default '{}',
  share_token text not null unique default app_private.new_client_report_pack_token(),
  created_by uuid,
  created_at timestamptz not null default now()
);

create index client_report_packs_project on public.client_report_packs (project_id);

create table public.client_report_pack_files (
  id uuid primary key default gen_random_uuid(),
  pack_id uuid not null references public.client_report_packs (id) on delete cascade,
  report_key text not null check (report_key ~ '^[a-z0-9_-]+$'),
  title text,
  file_name text,
  storage_path text not null,
  unique (pack_id, report_key)
);

-- A pack takes its project's workspace (another one is refused), its author and its time.
create or replace function app_private.client_report_packs_fill() returns trigger
language plpgsql security definer
set search_path = ''
as $$
declare
  v_workspace uuid;
begin
  select p.workspace_id into v_workspace from public.projects p where p.id = new.project_id;
  if new.workspace_id is null then
    new.workspace_id := v_workspace;
  elsif v_workspace is null or new.workspace_id is distinct from v_workspace then
    raise exception 'A client report pack belongs to its project''s workspace.' using errcode = '42501';
  end if;
  new.created_by := auth.uid();
  new.created_at := now();
  return new;
end
$$;
revoke all on function app_private.client_report_packs_fill() from public, anon, authenticated;

create trigger client_report_packs_fill before insert on public.client_report_packs
  for each row execute function app_private.client_report_packs_fill();

-- Whether the caller may write a file row of this pack: the pack is one of a project they may send
-- client links for, and the path is exactly the pack's object path of the report key.
create or replace function app_private.client_report_pack_file_allowed(p_pack_id uuid, p_report_key text,
                                                                        p_storage_path text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.can_access_project(p.project_id, 'send_client_links')
       and p_storage_path = p.project_id::text || '/' || p.share_token || '/' || p_report_key || '.pdf'
    from public.client_report_packs p where p.id = p_pack_id), false)
$$;
revoke all on function app_private.client_report_pack_file_allowed(uuid, text, text) from public, anon;
grant execute on function app_private.client_report_pack_file_allowed(uuid, text, text) to authenticated, service_role;

alter table public.client_report_packs enable row level security;
alter table public.client_report_pack_files enable row level security;

create policy client_report_packs_select on public.client_report_packs for select to authenticated
  using ((select public.can_access_project(project_id, 'send_client_links')));
create policy client_report_packs_insert on public.client_report_packs for insert to authenticated
  with check ((select public.can_access_project(project_id, 'send_client_links')));
create policy client_report_packs_delete on public.client_report_packs for delete to authenticated
  using ((select public.can_access_project(project_id, 'send_client_links')));

create policy client_report_pack_files_select on public.client_report_pack_files for select to authenticated
  using (exists (select 1 from public.client_report_packs p where p.id = pack_id));
create policy client_report_pack_files_insert on public.client_report_pack_files for insert to authenticated
  with check ((select app_private.client_report_pack_file_allowed(pack_id, report_key, storage_path)));

-- The backend makes the id, token, author and time; clients write only what a pack says.
revoke all on public.client_report_packs from anon, authenticated;
revoke all on public.client_report_pack_files from anon, authenticated;
grant select, delete on public.client_report_packs to authenticated;
grant insert (project_id, workspace_id, site_report_id, title, week_label, selected_reports)
  on public.client_report_packs to authenticated;
grant select on public.client_report_pack_files to authenticated;
grant insert (pack_id, report_key, title, file_name, storage_path) on public.client_report_pack_files to authenticated;

insert into storage.buckets (id, name, public, allowed_mime_types)
values ('client-report-packs', 'client-report-packs', true, array['application/pdf'])
on conflict (id) do nothing;

-- Whether the caller may write or remove this object: its name is "<project>/<token>/<file>" of a
-- pack of a project they may send client links for.
create or replace function app_private.client_report_pack_object_allowed(p_name text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce(
    p_name ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[0-9a-f]{64}/[^/]+$'
    and split_part(p_name, '/', 3) not in ('.', '..')
    and exists (select 1 from public.client_report_packs p
                where p.project_id = split_part(p_name, '/', 1)::uuid
                  and p.share_token = split_part(p_name, '/', 2)
                  and public.can_access_project(p.project_id, 'send_client_links')), false)
$$;
revoke all on function app_private.client_report_pack_object_allowed(text) from public, anon;
grant execute on function app_private.client_report_pack_object_allowed(text) to authenticated, service_role;

-- Objects are added, never replaced (no update policy), and removed by the members above. Reads are
-- public through the bucket's public address; the storage service reads back an object it writes or
-- removes, so the uploader sees their own objects, and nobody else lists any.
create policy client_report_pack_objects_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'client-report-packs' and app_private.client_report_pack_object_allowed(name));
create policy client_report_pack_objects_select on storage.objects for select to authenticated
  using (bucket_id = 'client-report-packs' and owner = (select auth.uid())
         and app_private.client_report_pack_object_allowed(name));
create policy client_report_pack_objects_delete on storage.objects for delete to authenticated
  using (bucket_id = 'client-report-packs' and app_private.client_report_pack_object_allowed(name));

-- What a client's link opens: the project's name and site address, the pack's week label and time,
-- and its files in the order the pack lists them. Null for a blank, malformed or unknown token.
create or replace function public.client_report_pack_for_token(p_token text) returns json
language sql stable security definer
set search_path = ''
as $$
  select json_build_object(
    'project_name', pr.project_name,
    'site_address', pr.site_address,
    'week_label', p.week_label,
    'created_at', to_char(p.created_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
    'files', coalesce((
      select json_agg(json_build_object('title', f.title, 'file_name', f.file_name, 'storage_path', f.storage_path)
                      order by coalesce(array_position(p.selected_reports, f.report_key), 2147483647), f.report_key)
      from public.client_report_pack_files f where f.pack_id = p.id), '[]'::json))
  from public.client_report_packs p
  join public.projects pr on pr.id = p.project_id
  where p_token ~ '^[0-9a-f]{64}$' and p.share_token = p_token
$$;
revoke all on function public.client_report_pack_for_token(text) from public;
grant execute on function public.client_report_pack_for_token(text) to anon, authenticated, service_role;

-- Who may mail a pack link: a member who may send client links for the pack's project.
create or replace function app_private.can_share_client_report_pack(p_token text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.can_access_project(p.project_id, 'send_client_links')
    from public.client_report_packs p
    where coalesce(p_token, '') ~ '^[0-9a-f]{64}$' and p.share_token = p_token), false)
$$;
revoke all on function app_private.can_share_client_report_pack(text) from public, anon;
grant execute on function app_private.can_share_client_report_pack(text) to authenticated, service_role;
